// Writes into the store given, round after round, until it is killed: round n
// sets "Payload" to a long text of one repeated letter and then "Round" to n.
// Prints "started" once the first round is on disk.
#include "platform/settings/SettingsStore.h"
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    nb::SettingsStore store(QString::fromLocal8Bit(argv[1]));
    const int length = argc > 2 ? std::atoi(argv[2]) : 200000;
    for (int n = 0;; ++n) {
        const QChar letter(char16_t(u'a' + n % 26));
        if (!store.setValue("Setup", "Payload", QString(length, letter)))
            return 1;
        if (!store.setValue("Setup", "Round", QString::number(n)))
            return 1;
        if (n == 0) {
            std::printf("started\n");
            std::fflush(stdout);
        }
    }
}
