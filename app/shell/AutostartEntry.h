#pragma once
#include <QString>
#include <QtGlobal>
#include <cstdint>

// Start at log-on: the program's entry "Nimbrelle.desktop" in the autostart
// folder (the user's own, or the system's on an NT platform). The file is the
// only state; an existing entry is never examined or replaced.
namespace AutostartEntry {

inline const QString ShortcutName = QStringLiteral("Nimbrelle.desktop");
inline const QString ShortcutDescription = QStringLiteral("Brodmere Tool Pro - Daemon");
inline const QString ProgramFileName = QStringLiteral("nimbrelle");

// The entry's icon for the program in `programFolder`: the icon name
// "nimbrelle" when the program is installed with its icon in the hicolor
// theme of its prefix, else the icon file beside the program; empty when
// neither is there.
QString ProgramIcon(const QString& programFolder);
inline const QString IconName = QStringLiteral("nimbrelle");

// Writes the entry, unless the program's folder has a name that is not valid
// text (an entry holds UTF-8 only, and a near miss would start another program).
void CreateStartupShortcut();
void RemoveStartupShortcut();

bool IsWindowsNT();

// Writes the folder's path to `Path` and returns true when the folder is
// there. `Owner` is kept for the callers' sake; nothing here needs a window.
bool GetSpecialFolderPath(qintptr Owner, int16_t Folder, QString& Path);

// Writes a link (a desktop entry) to `LinkFile`; false when the link file or
// the target is empty or the file cannot be written.
bool CreateShellLink(const QString& LinkFile, const QString& Target, const QString& WorkDir,
                     const QString& Arguments, const QString& IconFile, int32_t IconIndex, int32_t ShowCmd);

} // namespace AutostartEntry
