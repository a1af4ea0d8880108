#include "app/program/ExitRequests.h"
#include "app/program/Program.h"
#include "app/program/ProgramExit.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nimbrelle"));
    // The program has no main window: closing the settings window or the
    // new-messages window must never end it; only the exit does.
    QApplication::setQuitOnLastWindowClosed(false);
    Program program;
    // A log-out or a signal during start-up is taken too.
    ExitRequests exitRequests([&program] { program.Exit().ExitAtOnce(); });
    if (!program.Main())
        return 0;
    return app.exec();
}
