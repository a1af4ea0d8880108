#include "platform/settings/SettingsStore.h"
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSettings>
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
    QHash<QString, QMap<QString, QString>> byFile;
};
thread_local PendingWrites pending;

bool writeAll(const QString& path, const QMap<QString, QString>& values)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings s(path, QSettings::IniFormat);
    // QSettings writes through a save file that is renamed over the old one,
    // under a lock file shared with other processes.
    s.setAtomicSyncRequired(true);
    for (auto it = values.begin(); it != values.end(); ++it)
        s.setValue(it.key(), it.value());
    s.sync();
    // A hand-damaged file reads as far as it parses and is then written
    // again without its unreadable lines; the parse error it reports is not a
    // failed write (a failed write reports AccessError).
    return s.status() != QSettings::AccessError;
}
} // namespace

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
        writeAll(it.key(), it.value());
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
                return *held;
        }
    }
    QSettings s(m_path, QSettings::IniFormat);
    const QVariant v = s.value(settingsKey(section, key));
    if (!v.isValid())
        return std::nullopt;
    // Values are written as text; a hand-edited list ("a, b") reads back joined.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

bool SettingsStore::setValue(const QString& section, const QString& key, const QString& value)
{
    if (section.isEmpty() || key.isEmpty())
        return false;
    // The program stores each setting again as it loads it; an unchanged
    // value costs no rewrite of the file and no sync to the disk.
    if (this->value(section, key) == value)
        return true;
    if (pending.depth > 0) {
        pending.byFile[m_path].insert(settingsKey(section, key), value);
        return true;
    }
    return writeAll(m_path, {{settingsKey(section, key), value}});
}

} // namespace nb
