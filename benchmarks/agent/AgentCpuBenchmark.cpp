// CPU the character costs while it waits: visible and idle (its idle
// animations now and then) and hidden. Goals: under 2 % of one core idle,
// nothing measurable hidden.
//
//   bench_agent [seconds per phase, default 20]
#include "benchmarks/BenchmarkClock.h"
#include "platform/agent/DesktopAgent.h"
#include "platform/agent/DesktopCharacter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {

using nbbench::cpuSeconds;
using nbbench::runFor;

// Share of one core over the phase, in percent.
double measure(int ms)
{
    QElapsedTimer wall;
    const double cpu0 = cpuSeconds();
    wall.start();
    runFor(ms);
    return 100.0 * (cpuSeconds() - cpu0) / (double(wall.elapsed()) / 1000.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? qMax(2, atoi(argv[1])) : 20;
    QTemporaryDir tmp;
    nb::DesktopAgent agent({QStringLiteral(NB_CHARACTERS_DIR)}, tmp.filePath(QStringLiteral("agent.conf")));
    agent.Characters().Load(QStringLiteral("Genie"));
    auto& c = agent.Characters().Item(QStringLiteral("Genie"));
    c.MoveTo(300, 300);
    c.Show();
    c.Play(QStringLiteral("Greet"));
    runFor(3000); // first frames drawn and cached

    const double visible = measure(seconds * 1000);
    c.Hide();
    runFor(1500);
    const double hidden = measure(seconds * 1000);

    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
    std::printf("idle, visible: %.3f %% of one core over %d s (goal < 2 %%)\n", visible, seconds);
    std::printf("hidden:        %.3f %% of one core over %d s (goal 0 %%)\n", hidden, seconds);
    const bool ok = visible < 2.0 && hidden < 0.05;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
