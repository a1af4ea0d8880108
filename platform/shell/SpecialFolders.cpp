/*
 * Maps a folder number to an autostart directory below a configuration base taken from the
 * environment. expectedPath() picks the base and yields an empty string when there is none;
 * locate() builds on it, checks the disk and creates the directory only when asked.
 */
#include "platform/shell/SpecialFolders.h"

#include <QDir>
#include <QFileInfo>

namespace nb::shell {

namespace {

// XDG base directory rules: a relative value is invalid and ignored.
QString userConfigHome()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty() && QDir::isAbsolutePath(home))
        return QDir::cleanPath(home + QStringLiteral("/.config"));
    return {};
}

// The first absolute entry wins: "etc::/opt/xdg:/etc/xdg" gives /opt/xdg.
QString systemConfigDir()
{
    const QStringList dirs = qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& d : dirs) {
        if (QDir::isAbsolutePath(d))
            return QDir::cleanPath(d);
    }
    return QStringLiteral("/etc/xdg");
}

} // namespace

QString SpecialFolders::expectedPath(int folder)
{
    QString base;
    // The create flag is masked off before the match: 0x8007 becomes 7, which is Startup.
    switch (folder & ~FlagCreate) {
    case Startup:
        base = userConfigHome();
        break;
    case CommonStartup:
        base = systemConfigDir();
        break;
    default:
        return {};
    }
    if (base.isEmpty())
        return {};
    return base + QStringLiteral("/autostart");
}

bool SpecialFolders::locate(int folder, QString& path)
{
    const QString where = expectedPath(folder);
    if (where.isEmpty())
        return false;
    QFileInfo info(where);
    if (!info.isDir()) {
        // Something that exists here but is no directory blocks the name, so this fails even with
        // FlagCreate.
        if (!(folder & FlagCreate) || info.exists())
            return false;
        // Private like the rest of the user's configuration.
        if (!QDir().mkpath(where))
            return false;
        QFile::setPermissions(where, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    path = where;
    return true;
}

} // namespace nb::shell
