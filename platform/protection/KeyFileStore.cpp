#include "platform/protection/KeyFileStore.h"
#include "platform/settings/RegularFile.h"
#include "platform/settings/SettingsStore.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDebug>
#include <QSaveFile>

namespace nb {

KeyFileStore::KeyFileStore(QString path)
    : m_path(std::move(path))
{
}

SecretKeyStore::Lookup KeyFileStore::read()
{
    QFile f(m_path);
    if (!f.exists())
        return {Status::NotFound, {}};
    // Not NotFound: a key found missing is replaced by a new one.
    QString error;
    if (!RegularFile::open(f, &error)) {
        if (!error.isEmpty())
            qWarning().noquote() << "Nimbrelle: key not read:" << error;
        return {Status::Unavailable, {}};
    }
    const QByteArray key = f.read(KeySize + 1);
    if (key.size() != KeySize)
        return {Status::NotFound, {}};
    return {Status::Found, key};
}

bool KeyFileStore::write(const QByteArray& key)
{
    const QString dir = QFileInfo(m_path).absolutePath();
    if (!SettingsStore::makePrivateFolder(dir))
        return false;
    // Whatever sits where the key belongs is not replaced unless it is a file.
    if (!RegularFile::absentOrRegular(m_path))
        return false;
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Owner-only before a single key byte is in the file.
    if (!f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        f.cancelWriting();
        return false;
    }
    if (f.write(key) != key.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

bool KeyFileStore::remove()
{
    // A file that is already absent counts as removed.
    return !QFile::exists(m_path) || QFile::remove(m_path);
}

} // namespace nb
