#include "platform/settings/SettingsStore.h"
#include "platform/settings/UnclosedSectionLines.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QLockFile>
#include <QSaveFile>
#include <QSettings>
#include <QVariant>
#include <chrono>
#include <thread>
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

std::optional<QByteArray> repaired(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    if (!bytes.contains('['))
        return std::nullopt;
    return UnclosedSectionLines::removed(bytes);
}
} // namespace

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
    const QVariant v = open()->value(settingsKey(section, key));
    if (!v.isValid())
        return std::nullopt;
    // Values are written as text; a hand-edited list ("a, b") reads back joined.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

bool SettingsStore::setValue(const QString& section, const QString& key, const QString& value)
{
    return setValues({Entry{section, key, value}});
}

bool SettingsStore::setValues(const QList<Entry>& entries)
{
    bool unchanged = true;
    for (const Entry& e : entries) {
        if (e.section.isEmpty() || e.key.isEmpty())
            return false;
        if (unchanged && value(e.section, e.key) != e.value)
            unchanged = false;
    }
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
    QDir().mkpath(QFileInfo(m_path).absolutePath());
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
    if (s.status() != QSettings::AccessError)
        return true;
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
