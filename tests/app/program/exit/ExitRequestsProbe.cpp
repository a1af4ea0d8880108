// A process whose exit never ends by itself: it takes the program's exit
// requests, says so on its output and then blocks, as an exit stuck in a
// step would. Only a second signal can end it.
#include "app/program/ExitRequests.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ExitRequests requests([] {
        std::puts("exiting");
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
    if (!requests.listening())
        return 2;
    QTimer::singleShot(0, [] {
        std::puts("ready");
        std::fflush(stdout);
    });
    return app.exec();
}
