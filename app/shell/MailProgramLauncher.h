#pragma once
#include <QString>

// Starts the user's e-mail program.
namespace MailProgramLauncher {
// Starts `path` (what the settings window's e-mail program box holds) when it
// is an ordinary, visible, existing file. Silent in every case.
void launch(const QString& path);
} // namespace MailProgramLauncher
