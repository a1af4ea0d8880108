#include "platform/settings/SettingsStore.h"
#include "platform/settings/RegularFile.h"
#include "platform/settings/UnclosedSectionLines.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QLockFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QVariant>
#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace nb {

SettingsStore::SettingsStore(QString filePath)
    : m_path(std::move(filePath))
{
}

QString SettingsStore::userFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Nimbrelle");
}

SettingsStore SettingsStore::forUser()
{
    return SettingsStore(userFolder() + QStringLiteral("/Nimbrelle.conf"));
}

namespace {
QString settingsKey(const QString& section, const QString& key)
{
    return section + u'/' + key;
}

// The open write batches of this thread and what they hold, by store file.
struct PendingWrites {
    int depth = 0;
    QHash<QString, QMap<QString, SettingsStore::Entry>> byFile;
};
thread_local PendingWrites pending;

QMutex handlerLock;
SettingsStore::WriteFailedHandler& writeFailedHandler()
{
    static SettingsStore::WriteFailedHandler handler;
    return handler;
}

// Values are written as text; a hand-edited list ("a, b") reads back joined.
QString text(const QVariant& v)
{
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

// Takes the group's and others' rights from a file or folder of the user's;
// the user's own rights stay as they are (a file made read-only stays so).
void keepPrivate(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || st.st_uid != ::getuid())
        return;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return;
    if ((st.st_mode & 077) != 0)
        ::chmod(name.constData(), st.st_mode & 0700);
}

std::optional<QByteArray> repaired(const QString& path)
{
    QFile f(path);
    if (!RegularFile::open(f))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    if (!bytes.contains('['))
        return std::nullopt;
    return UnclosedSectionLines::removed(bytes);
}
} // namespace

bool SettingsStore::makePrivateFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.exists()) {
        QDir().mkpath(info.absolutePath());
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    }
    keepPrivate(folder);
    return QFileInfo(folder).isDir();
}

void SettingsStore::makePrivateFile(const QString& file)
{
    if (QFileInfo(file).isFile())
        keepPrivate(file);
}

SettingsStore::WriteFailedHandler SettingsStore::setWriteFailedHandler(WriteFailedHandler handler)
{
    const QMutexLocker hold(&handlerLock);
    return std::exchange(writeFailedHandler(), std::move(handler));
}

void SettingsStore::reportFailedWrite(const QString& message)
{
    WriteFailedHandler handler;
    {
        const QMutexLocker hold(&handlerLock);
        handler = writeFailedHandler();
    }
    if (handler)
        handler(message);
}

bool SettingsStore::readable() const
{
    return RegularFile::absentOrRegular(m_path);
}

bool SettingsStore::usable(QString* error) const
{
    // Writes take the lock, and QLockFile reads a lock file it finds to see
    // whether its owner lives.
    return RegularFile::absentOrRegular(m_path, error)
        && RegularFile::absentOrRegular(m_path + QStringLiteral(".lock"), error);
}

QString SettingsStore::failure(const QString& cause) const
{
    return QStringLiteral("%1 cannot be written: %2").arg(m_path, cause);
}

void SettingsStore::tidy() const
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QFileInfo(folder).isDir())
        return;
    keepPrivate(folder);
    keepPrivate(m_path);
    // QSaveFile writes "Nimbrelle.conf.XXXXXX" (six letters or digits) and
    // renames it over the store; a process killed before the rename leaves
    // it behind. QSettings makes and renames it under the store's lock, so
    // while we hold the lock none is in use; one untouched for a few
    // seconds is not even a writer's that ignores the lock.
    const QString name = QFileInfo(m_path).fileName();
    const QRegularExpression ours(QStringLiteral("\\A%1\\.[A-Za-z0-9]{6}\\z").arg(QRegularExpression::escape(name)));
    if (!usable())
        return;
    clearAbandonedLock();
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(500))
        return;
    const QDateTime stale = QDateTime::currentDateTime().addSecs(-5);
    const QFileInfoList leftovers = QDir(folder).entryInfoList({name + QStringLiteral(".??????")},
                                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& f : leftovers) {
        if (!ours.match(f.fileName()).hasMatch() || f.isSymLink() || !f.isFile())
            continue;
        if (f.ownerId() != ::getuid() || f.lastModified() > stale)
            continue;
        QFile::remove(f.filePath());
    }
}

void SettingsStore::clearAbandonedLock() const
{
    // A writer killed between creating the lock file and writing its owner
    // into it leaves an empty lock file, which QLockFile takes as held for
    // half a minute: every save would wait that long. A live writer fills
    // its lock file at once, so one still empty after a second is abandoned.
    const QString path = m_path + QStringLiteral(".lock");
    constexpr qint64 settled = 1000;
    for (int look = 0; look < 2; ++look) {
        const QFileInfo lock(path);
        if (!lock.exists() || lock.size() != 0)
            return;
        const qint64 age = lock.lastModified().msecsTo(QDateTime::currentDateTime());
        if (age < 0 || age >= settled) {
            QFile::remove(path);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(settled - age + 10));
    }
}

bool SettingsStore::dropUnclosedSectionLines() const
{
    // Under the lock QSettings takes for its own writes, read and replace
    // the file in one step.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(2000))
        return false;
    const std::optional<QByteArray> fixed = repaired(m_path);
    if (!fixed)
        return false;
    QSaveFile out(m_path);
    return out.open(QIODevice::WriteOnly) && out.write(*fixed) == fixed->size() && out.commit();
}

std::unique_ptr<QSettings> SettingsStore::open() const
{
    // QSettings reads the file as it is made. Only a file it finds damaged is
    // looked at again, so a sound one is read once.
    auto s = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
    if (s->status() == QSettings::FormatError && dropUnclosedSectionLines())
        s = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
    return s;
}

SettingsStore::WriteBatch::WriteBatch()
{
    ++pending.depth;
}

SettingsStore::WriteBatch::~WriteBatch()
{
    if (--pending.depth > 0)
        return;
    const auto files = std::exchange(pending.byFile, {});
    for (auto it = files.begin(); it != files.end(); ++it)
        SettingsStore(it.key()).setValues(it.value().values());
}

std::optional<QString> SettingsStore::value(const QString& section, const QString& key) const
{
    if (section.isEmpty() || key.isEmpty())
        return std::nullopt;
    if (pending.depth > 0) {
        const auto file = pending.byFile.constFind(m_path);
        if (file != pending.byFile.constEnd()) {
            const auto held = file->constFind(settingsKey(section, key));
            if (held != file->constEnd())
                return held->value;
        }
    }
    if (!readable())
        return std::nullopt;
    const QVariant v = open()->value(settingsKey(section, key));
    if (!v.isValid())
        return std::nullopt;
    return text(v);
}

QHash<QString, QString> SettingsStore::values(const QString& section) const
{
    QHash<QString, QString> out;
    if (section.isEmpty())
        return out;
    if (readable()) {
        const std::unique_ptr<QSettings> s = open();
        s->beginGroup(section);
        const QStringList keys = s->childKeys();
        out.reserve(keys.size());
        for (const QString& key : keys)
            out.insert(key, text(s->value(key)));
    }
    if (pending.depth > 0) {
        const auto file = pending.byFile.constFind(m_path);
        if (file != pending.byFile.constEnd()) {
            for (const Entry& e : *file)
                if (e.section == section)
                    out.insert(e.key, e.value);
        }
    }
    return out;
}

bool SettingsStore::setValue(const QString& section, const QString& key, const QString& value)
{
    return setValues({Entry{section, key, value}});
}

bool SettingsStore::setValues(const QList<Entry>& entries)
{
    const bool written = write(entries);
    if (!written && !entries.isEmpty()) {
        bool named = true;
        for (const Entry& e : entries)
            named = named && !e.section.isEmpty() && !e.key.isEmpty();
        if (named) {
            // A refused file is named by the refusal itself.
            QString message;
            if (usable(&message)) {
                const QString folder = QFileInfo(m_path).absolutePath();
                if (!QFileInfo(folder).isDir())
                    message = failure(QStringLiteral("the folder %1 cannot be made").arg(folder));
                else if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
                    message = failure(QStringLiteral("the folder %1 is read-only").arg(folder));
                else
                    message = failure(QStringLiteral("the disk did not take it"));
            }
            reportFailedWrite(message);
        }
    }
    return written;
}

bool SettingsStore::write(const QList<Entry>& entries)
{
    // One pass over the file for the whole list, however long it is.
    std::unique_ptr<QSettings> current;
    const QMap<QString, Entry>* heldFile = nullptr;
    if (pending.depth > 0) {
        const auto file = pending.byFile.constFind(m_path);
        if (file != pending.byFile.constEnd())
            heldFile = &*file;
    }
    const bool canRead = readable();
    bool unchanged = true;
    for (const Entry& e : entries) {
        if (e.section.isEmpty() || e.key.isEmpty())
            return false;
        if (!unchanged)
            continue;
        std::optional<QString> now;
        const QString key = settingsKey(e.section, e.key);
        const auto held = heldFile ? heldFile->constFind(key) : QMap<QString, Entry>::const_iterator();
        if (heldFile && held != heldFile->constEnd()) {
            now = held->value;
        } else if (canRead) {
            if (!current)
                current = open();
            const QVariant v = current->value(key);
            if (v.isValid())
                now = text(v);
        }
        if (now != e.value)
            unchanged = false;
    }
    current.reset();
    // The program stores each setting again as it loads it; unchanged values
    // cost no rewrite of the file and no sync to the disk.
    if (unchanged)
        return true;
    if (pending.depth > 0) {
        QMap<QString, Entry>& held = pending.byFile[m_path];
        for (const Entry& e : entries)
            held.insert(settingsKey(e.section, e.key), e);
        return true;
    }
    if (!usable())
        return false;
    if (!makePrivateFolder(QFileInfo(m_path).absolutePath()))
        return false;
    clearAbandonedLock();
    const std::unique_ptr<QSettings> settings = open();
    QSettings& s = *settings;
    // QSettings writes through a save file that is renamed over the old one,
    // under a lock file shared with other processes; all changes made before
    // the one sync below go into that one file.
    s.setAtomicSyncRequired(true);
    QList<QVariant> before;
    before.reserve(entries.size());
    for (const Entry& e : entries) {
        const QString key = settingsKey(e.section, e.key);
        before.append(s.value(key));
        s.setValue(key, e.value);
    }
    s.sync();
    // A hand-damaged file reads as far as it parses and is then written
    // again without its unreadable lines; the parse error it reports is not a
    // failed write (a failed write reports AccessError).
    if (s.status() != QSettings::AccessError) {
        // A new store gets the mode of any new file; it holds secrets.
        keepPrivate(m_path);
        return true;
    }
    // QSettings keeps the changes of a failed write in its per-file cache:
    // later reads in this process would show them and the next write that
    // succeeds would store them. Put the old values back in their place.
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const QString key = settingsKey(entries[i].section, entries[i].key);
        if (before[i].isValid())
            s.setValue(key, before[i]);
        else
            s.remove(key);
    }
    return false;
}

} // namespace nb
