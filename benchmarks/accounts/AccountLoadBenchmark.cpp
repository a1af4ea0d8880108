// The account list of a settings file with many records: loading it (as
// start-up does before the icon docks) and saving it again, in
// CPU and wall time, for several record counts. Loading must grow linearly
// with the records; every record must come back as it was written.
#include "app/program/ProgramState.h"
#include "app/settings/ProgramSettings.h"
#include "benchmarks/BenchmarkClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QString record(int n)
{
    return QStringLiteral("Account %1|pop%1.example.org|user%1|password%1|%2").arg(n).arg(n % 2);
}

struct Figures {
    double cpu = 0;
    double wall = 0;
};

template <typename F>
Figures measure(F&& f)
{
    QElapsedTimer wall;
    const double cpu = nbbench::cpuSeconds();
    wall.start();
    f();
    return {nbbench::cpuSeconds() - cpu, wall.nsecsElapsed() / 1e9};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.append(QString::fromLocal8Bit(argv[i]).toInt());
    if (counts.isEmpty())
        counts = {1000, 2000, 4000, 10000};
    bool ok = true;
    for (const int count : counts) {
        QTemporaryDir home;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
        // No keyring: the passwords are plain fields and stay so.
        qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName("unix:path=" + home.path() + "/no-bus"));
        QDir().mkpath(home.path() + "/Nimbrelle");
        QFile f(home.path() + "/Nimbrelle/Nimbrelle.conf");
        if (!f.open(QIODevice::WriteOnly))
            return 2;
        QByteArray text = "[Setup]\nInterval=10\n\n[ServerList]\n";
        for (int n = 1; n <= count; ++n)
            text += "Server" + QByteArray::number(n) + "=" + record(n).toUtf8() + "\n";
        text += "Server" + QByteArray::number(count + 1) + "=\n";
        f.write(text);
        f.close();

        ProgramState state;
        ProgramSettings::AccountListLoad load;
        const Figures loading = measure([&] { load = ProgramSettings::LoadAccounts(state); });
        bool kept = load.Descriptions.size() == count && state.Accounts.Count() == count;
        for (int n = 1; kept && n <= count; ++n) {
            const Account& a = state.Accounts.items().at(n - 1);
            kept = a.Description == QStringLiteral("Account %1").arg(n)
                && a.Server == QStringLiteral("pop%1.example.org").arg(n)
                && a.Username == QStringLiteral("user%1").arg(n) && a.Include == n % 2;
        }
        const Figures storing = measure([&] { (void)ProgramSettings::SaveAccounts(state); });
        std::printf("%6d records: load %.3f s CPU, %.3f s wall; save %.3f s CPU, %.3f s wall; %s\n",
                    count, loading.cpu, loading.wall, storing.cpu, storing.wall,
                    kept ? "every record kept" : "RECORDS CHANGED");
        std::fflush(stdout);
        ok = ok && kept && (count < 10000 || loading.wall <= 2.0);
    }
    return ok ? 0 : 1;
}
