#include "app/program/Program.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nimbrelle"));
    // The program has no main window: closing the settings window or the
    // new-messages window must never end it; only the exit does.
    QApplication::setQuitOnLastWindowClosed(false);
    Program program;
    if (!program.Main())
        return 0;
    return app.exec();
}
