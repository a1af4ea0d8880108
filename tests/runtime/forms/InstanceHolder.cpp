// Holds the single-instance guard of the folder given (or of the user's
// config folder) and says whether it got it; then waits to be killed or for
// its standard input to close.
#include "runtime/forms/SingleInstanceGuard.h"
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    nb::SingleInstanceGuard guard(QStringLiteral("Nimbrelle"), args.size() > 1 ? args[1] : QString());
    std::printf("%s\n", guard.anotherInstanceRunning() ? "refused" : "held");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
