#include "platform/shell/ProgramLauncher.h"

#include <QProcess>

namespace nb::shell {

bool ProgramLauncher::startDetached(const QString& program)
{
    if (program.isEmpty())
        return false;
    QProcess p;
    p.setProgram(program);
    p.setArguments({});
    // Detached children must not keep our standard streams open.
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    return p.startDetached();
}

} // namespace nb::shell
