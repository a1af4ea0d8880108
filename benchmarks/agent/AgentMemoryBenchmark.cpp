// Memory of a character that keeps changing size, as silly mode makes it:
// resized through 100 sizes up to the 2048 px cap, drawing the frames of an
// animation at each size, then every frame and mouth at the cap. Goal: peak
// resident memory under 200 MB. Last, the samples held while the character
// speaks a text of the longest length a request may have (5 s of it), and
// how soon its voice starts, beside what synthesising it whole takes.
//
//   bench_agent_memory
#include "platform/agent/CharacterLibrary.h"
#include "platform/agent/DesktopAgent.h"
#include "platform/agent/DesktopCharacter.h"
#include "platform/agent/FrameRenderer.h"
#include "platform/agent/SpeechPlayer.h"
#include "platform/agent/SpeechSynthesizer.h"
#include "platform/agent/TextBound.h"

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

    // Speaking the longest text, at the character's own size.
    c.setWidth(int16_t(manifest.width));
    c.setHeight(int16_t(manifest.height));
    QApplication::processEvents();
    QString text;
    while (text.size() < nb::TextBound::SpeechLength)
        text += QStringLiteral("You have a new message from Ann about the picnic on Saturday, please read it soon. ");
    text.truncate(nb::TextBound::SpeechLength);
    QElapsedTimer whole;
    whole.start();
    const qsizetype wholeBytes = nb::SpeechSynthesizer::synthesize(text, 1033).pcm.size();
    const double wholeMs = double(whole.nsecsElapsed()) / 1e6;
    const double beforeSpeech = peakMegabytes();
    QElapsedTimer speech;
    speech.start();
    c.Speak(text);
    double firstMs = -1;
    qint64 peakHeld = 0;
    bool audio = false;
    while (speech.elapsed() < 5000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        const auto stream = c.player()->stream();
        if (!stream)
            continue;
        peakHeld = qMax(peakHeld, stream->pcm().peakHeld());
        audio = audio || c.player()->usedAudio();
        // First samples taken by the device (or by the clock without one).
        if (firstMs < 0 && stream->pcm().taken() > 0)
            firstMs = double(speech.nsecsElapsed()) / 1e6;
    }
    c.Stop();
    QApplication::processEvents();
    const double spoke = peakMegabytes();

    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
    std::printf("frames drawn: %d in %.1f s\n", frames, double(clock.elapsed()) / 1000.0);
    std::printf("peak RSS after load:             %.1f MB\n", start);
    std::printf("peak RSS after 100 sizes:        %.1f MB\n", resized);
    std::printf("peak RSS after every frame at %d: %.1f MB (goal < 200 MB)\n", nb::FrameRenderer::MaxSide, peak);
    std::printf("speaking %lld characters (%s): first samples played after %.1f ms; whole-text synthesis %.1f ms\n",
                qlonglong(text.size()), audio ? "audio device" : "no audio device", firstMs, wholeMs);
    std::printf("  samples held at most %.1f KB (whole text %.1f KB); peak RSS while speaking %.1f MB (+%.1f MB)\n",
                double(peakHeld) / 1024.0, double(wholeBytes) / 1024.0, spoke, spoke - beforeSpeech);
    const bool ok = peak < 200.0 && spoke < 200.0;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
