/*
 * Tests the path on disk before a detached start; on Unix a name that begins with a dot counts as
 * hidden.
 */
#include "app/shell/MailProgramLauncher.h"

#include "platform/shell/ProgramLauncher.h"

#include <QFileInfo>

namespace MailProgramLauncher {

void launch(const QString& path)
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || info.isHidden())
        return;
    nb::shell::ProgramLauncher::startDetached(path);
}

} // namespace MailProgramLauncher
