// Saves the account list of the user given by XDG_CONFIG_HOME again and
// again until it is killed: round n saves the accounts A, B, C, D when n is
// even and B, C, D (A removed) when n is odd. Prints "started" once the first
// save is on disk.
#include "app/program/ProgramState.h"
#include "app/settings/ProgramSettings.h"
#include "platform/protection/DataProtection.h"
#include "platform/protection/KeyFileStore.h"
#include "platform/settings/SettingsStore.h"
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ProgramState state;
    state.Protection = std::make_shared<nb::DataProtection>(
        nullptr, std::make_unique<nb::KeyFileStore>(nb::SettingsStore::userFolder() + QStringLiteral("/key")));
    for (int n = 0;; ++n) {
        state.Accounts.Clear();
        for (const char* d : {"A", "B", "C", "D"}) {
            if (n % 2 == 1 && *d == 'A')
                continue;
            state.Accounts.Add(Account{d, QStringLiteral("pop.example"), QStringLiteral("user"), QString(), 1});
        }
        state.CharacterX = int16_t(n % 2);
        if (!ProgramSettings::SaveAccounts(state))
            return 1;
        if (n == 0) {
            std::printf("started\n");
            std::fflush(stdout);
        }
    }
}
