#pragma once
#include <QString>
#include <cstdint>

class QWidget;

// The program's file chooser: the open-file dialog with its record rules.
namespace FileChooser {

// Filter text: descriptions and patterns separated by "|" or ":". The out
// texts become a single NUL character and FilterIndex -1 when no file was
// chosen. `Owner` nullptr means no owner. Throws nb::RuntimeError
// (InvalidCall) when FileName exceeds 1024 or FileTitle 512 characters.
bool ShowOpenDialog(QString& FileName, QString& FileTitle, bool FileMustExist, bool MultiSelect, bool& ReadOnly,
                    bool HideReadOnly, QString& Filter, int32_t& FilterIndex, const QString& InitDir,
                    const QString& DlgTitle, const QString& DefaultExt, QWidget* Owner, int32_t& Flags);

// Entry number `Index` (1-based) of a NUL-separated filter: description,
// NUL, pattern. Empty for an index outside the entries.
QString GetFilterEntry(const QString& Filter, int32_t Index);

// The program file the user picks, or `Current` when none was picked.
QString BrowseForProgram(const QString& Title, const QString& Current, QWidget* Owner = nullptr);


} // namespace FileChooser
