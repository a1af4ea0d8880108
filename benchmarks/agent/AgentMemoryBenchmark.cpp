// Memory of a character that keeps changing size, as silly mode makes it:
// resized through 100 sizes up to the 2048 px cap, drawing the frames of an
// animation at each size, then every frame and mouth at the cap. Goal: peak
// resident memory under 200 MB.
//
//   bench_agent_memory
#include "platform/agent/CharacterLibrary.h"
#include "platform/agent/DesktopAgent.h"
#include "platform/agent/DesktopCharacter.h"
#include "platform/agent/FrameRenderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

double peakMegabytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0; // kilobytes on Linux
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    nb::DesktopAgent agent({QStringLiteral(NB_CHARACTERS_DIR)}, tmp.filePath(QStringLiteral("agent.conf")));
    agent.Characters().Load(QStringLiteral("Genie"));
    auto& c = dynamic_cast<nb::DesktopCharacter&>(agent.Characters().Item(QStringLiteral("Genie")));
    c.MoveTo(0, 0);
    c.Show();
    QApplication::processEvents();
    const double start = peakMegabytes();

    QElapsedTimer clock;
    clock.start();
    const int animations = int(c.AnimationNames().size());
    int frames = 0;
    nb::CharacterManifest manifest;
    nb::CharacterLibrary(QStringList{QStringLiteral(NB_CHARACTERS_DIR)}).find(c.GUID(), &manifest);
    auto drawAll = [&](int animation, int mouths) {
        for (int f = 0; f < manifest.animations[animation].frames.size(); ++f) {
            c.renderer()->frame(animation, f);
            for (int m = 0; m < mouths; ++m)
                c.renderer()->frame(animation, f, m);
            frames += 1 + mouths;
        }
    };
    for (int i = 1; i <= 100; ++i) {
        const int side = nb::FrameRenderer::MaxSide * i / 100;
        c.setWidth(int16_t(side));
        c.setHeight(int16_t(side));
        QApplication::processEvents();
        drawAll((i - 1) % animations, 0);
    }
    const double resized = peakMegabytes();
    for (int a = 0; a < animations; ++a)
        drawAll(a, 3);
    QApplication::processEvents();
    const double peak = peakMegabytes();

    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
    std::printf("frames drawn: %d in %.1f s\n", frames, double(clock.elapsed()) / 1000.0);
    std::printf("peak RSS after load:             %.1f MB\n", start);
    std::printf("peak RSS after 100 sizes:        %.1f MB\n", resized);
    std::printf("peak RSS after every frame at %d: %.1f MB (goal < 200 MB)\n", nb::FrameRenderer::MaxSide, peak);
    const bool ok = peak < 200.0;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
