/*
 * Keeps the key as raw bytes in a single file, replaced as a whole on each write. A failed write
 * leaves an earlier key file as it was.
 */
#include "platform/protection/KeyFileStore.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    if (!f.open(QIODevice::ReadOnly))
        return {Status::Unavailable, {}};
    // Asks for one byte more than a key has, so a longer file yields 33 bytes and is refused
    // instead of being cut to fit.
    const QByteArray key = f.read(KeySize + 1);
    if (key.size() != KeySize)
        return {Status::NotFound, {}};
    return {Status::Found, key};
}

bool KeyFileStore::write(const QByteArray& key)
{
    const QString dir = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(dir))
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
