#include "app/shell/AutostartEntry.h"

#include "platform/shell/DesktopEntryLink.h"
#include "platform/shell/SpecialFolders.h"
#include "platform/shell/SystemVersion.h"
#include "runtime/forms/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace AutostartEntry {

namespace {

constexpr int16_t CSIDL_STARTUP = 7;
constexpr int16_t CSIDL_COMMON_STARTUP = 24;
constexpr int32_t SW_SHOWMINNOACTIVE = 7;

int16_t startupFolderNumber()
{
    return IsWindowsNT() ? CSIDL_COMMON_STARTUP : CSIDL_STARTUP;
}

// A lookup that sees ordinary files only, as the shortcut test wants.
bool shortcutThere(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile();
}

} // namespace

bool IsWindowsNT()
{
    return nb::shell::SystemVersion::platformId() == nb::shell::SystemVersion::Win32NT;
}

bool GetSpecialFolderPath(qintptr /*Owner*/, int16_t Folder, QString& Path)
{
    QString found;
    if (!nb::shell::SpecialFolders::locate(static_cast<uint16_t>(Folder), found))
        return false;
    found = found.trimmed();
    if (found.endsWith(QChar(0)))
        found.chop(1);
    if (!found.isEmpty())
        Path = found;
    return true;
}

bool CreateShellLink(const QString& LinkFile, const QString& Target, const QString& WorkDir,
                     const QString& Arguments, const QString& IconFile, int32_t IconIndex, int32_t ShowCmd)
{
    if (LinkFile.isEmpty() || Target.isEmpty())
        return false;
    nb::shell::DesktopEntryLink link;
    link.setName(QStringLiteral("Nimbrelle"));
    link.setPath(Target);
    if (!WorkDir.isEmpty())
        link.setWorkingDirectory(WorkDir);
    if (!Arguments.isEmpty())
        link.setArguments(Arguments);
    link.setDescription(ShortcutDescription);
    if (!IconFile.isEmpty())
        link.setIconLocation(IconFile, IconIndex);
    link.setShowCmd(ShowCmd);
    return link.save(LinkFile);
}

QString ProgramIcon(const QString& programFolder)
{
    // Installed as <prefix>/bin/nimbrelle with the icon under
    // <prefix>/share/icons/hicolor/<size>/apps: the desktop finds it by name,
    // in the user's icon theme.
    const QDir hicolor(programFolder + QStringLiteral("/../share/icons/hicolor"));
    if (hicolor.exists()) {
        const QStringList files = {IconName + QStringLiteral(".svg"), IconName + QStringLiteral(".png")};
        for (const QString& size : hicolor.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString& file : files)
                if (QFileInfo(hicolor.filePath(size + QStringLiteral("/apps/") + file)).isFile())
                    return IconName;
    }
    const QString beside = programFolder + QLatin1Char('/') + IconName + QStringLiteral(".svg");
    return QFileInfo(beside).isFile() ? beside : QString();
}

void CreateStartupShortcut()
{
    QString folder;
    // The user's autostart folder is often not there yet on a fresh desktop;
    // the freedesktop rule is to make it when writing into it.
    const auto withCreate = static_cast<int16_t>(static_cast<uint16_t>(startupFolderNumber()) | 0x8000u);
    if (!GetSpecialFolderPath(0, withCreate, folder))
        return;
    const QString link = folder + QLatin1Char('/') + ShortcutName;
    if (QFileInfo(link).exists())
        return;
    // A desktop entry is UTF-8 text: a program folder whose name is not
    // cannot be written into one, and a near miss would start another program.
    if (!nb::ProgramFolder::pathIsExact())
        return;
    const QString programFolder = nb::ProgramFolder::path();
    const QString program = programFolder + QLatin1Char('/') + ProgramFileName;
    CreateShellLink(link, program, programFolder, QString(), ProgramIcon(programFolder), 0, SW_SHOWMINNOACTIVE);
}

void RemoveStartupShortcut()
{
    QString folder;
    if (!GetSpecialFolderPath(0, startupFolderNumber(), folder))
        return;
    const QString link = folder + QLatin1Char('/') + ShortcutName;
    if (shortcutThere(link))
        QFile::remove(link);
}

} // namespace AutostartEntry
