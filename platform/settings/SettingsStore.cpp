#include "platform/settings/SettingsStore.h"
#include <QDir>
#include <QFileInfo>
#include <QSettings>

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
} // namespace

std::optional<QString> SettingsStore::value(const QString& section, const QString& key) const
{
    if (section.isEmpty() || key.isEmpty())
        return std::nullopt;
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
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSettings s(m_path, QSettings::IniFormat);
    // QSettings writes through a save file that is renamed over the old one,
    // under a lock file shared with other processes.
    s.setAtomicSyncRequired(true);
    s.setValue(settingsKey(section, key), value);
    s.sync();
    // A hand-damaged file reads as far as it parses and is then written
    // again without its unreadable lines; the parse error it reports is not a
    // failed write (a failed write reports AccessError).
    return s.status() != QSettings::AccessError;
}

} // namespace nb
