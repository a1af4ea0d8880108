// How well the character hears: each of the program's six voice texts in
// many synthetic renderings (recognised of N), everyday sentences (rejected
// of M, for the sentences the rejection was tuned on and for others held
// out), the time from the key's release to the Command event through a
// real audio server (median, p95), and CPU while listening and not.
// Goals: >= 95 % per command, >= 90 % rejected, <= 300 ms, 0 % idle.
//
//   bench_voice
#include "benchmarks/BenchmarkClock.h"
#include "PulseServer.h"
#include "SpokenPhrases.h"

#include "platform/agent/DesktopAgent.h"
#include "platform/agent/DesktopCharacter.h"
#include "platform/agent/ListeningController.h"
#include "platform/agent/ListeningTip.h"
#include "platform/agent/PocketSphinxRecognizer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace nbtest;

namespace {

// Measures in two stages. The first feeds synthesised speech straight into a recogniser and counts
// what it hears, once for the commands and once for sentences that should yield nothing. The
// second plays the same commands through an audio server to a complete agent with a listening
// controller, and takes the time from the end of listening to the Command event, then the CPU
// load. Both share the phrases below; the second runs its own event loop in short slices, since
// the agent reports through signals.
const QStringList kPhrases{
    QStringLiteral("check mail"),          QStringLiteral("last quote"),      QStringLiteral("show all quotes"),
    QStringLiteral("launch mail program"), QStringLiteral("setup nimbrelle"), QStringLiteral("end nimbrelle"),
};
// Paired with kPhrases by index, so the order and the length of both must match: "last quote" at
// index 1 is added as LastQuote.
const char* const kNames[] = {"CheckMail", "LastQuote", "AllQuotes", "Launch", "Setup", "End"};

// More renderings than the tests use: every test voice at three paces.
QList<Voice> renderings()
{
    // Seven voices at three paces make 21 renderings, so the six phrases give 126 attempts.
    QList<Voice> out;
    for (const char* name : {"en-us", "en-us+m3", "en-us+f2", "en+m1", "en-us+f4", "en-us+m7", "en-gb-x-rp"})
        for (int wpm : {130, 170, 210})
            out.append({name, wpm});
    return out;
}

// Feeds the samples in pieces of 1600, a tenth of a second at the 16000 Hz used for playback
// below, as a live microphone would deliver them bit by bit. The last piece may be shorter: 4000
// samples go in as 1600, 1600 and 800. An empty result means that nothing was recognised.
QString hear(nb::SpeechRecognizer& r, const std::vector<int16_t>& pcm)
{
    r.begin();
    for (size_t at = 0; at < pcm.size(); at += 1600)
        r.feed(pcm.data() + at, int(std::min<size_t>(1600, pcm.size() - at)));
    return r.finish();
}

using nbbench::cpuSeconds;
using nbbench::runFor;

// Tests the condition before the time limit, so one that already holds returns true at once.
// Events are processed between tests, because the conditions change through signals and process
// states.
bool runUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Divides by the time that really passed, as the wait may overrun: 0.5 s of CPU time over 5 s is
// 10 %.
double percentOfCore(int ms)
{
    QElapsedTimer wall;
    const double cpu0 = cpuSeconds();
    wall.start();
    runFor(ms);
    return 100.0 * (cpuSeconds() - cpu0) / (double(wall.elapsed()) / 1000.0);
}

void recognition()
{
    nb::PocketSphinxRecognizer r;
    QString error;
    if (!r.setPhrases(kPhrases, nullptr, &error)) {
        std::printf("no engine: %s\n", qPrintable(error));
        return;
    }
    const QList<Voice> voices = renderings();
    std::printf("%-22s %12s %8s\n", "command", "recognised", "wrong");
    int all = 0, allRight = 0;
    for (const QString& phrase : kPhrases) {
        // An empty result is neither right nor wrong, so the two need not add up to the number of
        // voices. Wrong counts just the case where another phrase was heard, which would trigger
        // the wrong command.
        int right = 0, wrong = 0;
        for (const Voice& v : voices) {
            const auto pcm = speak(phrase, v);
            const QString heard = hear(r, pcm);
            right += heard == phrase;
            wrong += !heard.isEmpty() && heard != phrase;
            if (heard != phrase)
                std::printf("    missed: %s (%s %d wpm) -> \"%s\"\n", qPrintable(phrase), v.name, v.wordsPerMinute, qPrintable(heard));
        }
        all += int(voices.size());
        allRight += right;
        // With 21 renderings one miss still meets the 95 % goal (20 of 21 is 95.2 %), two do not
        // (90.5 %).
        std::printf("%-22s %6d of %-3d %8d\n", qPrintable(QLatin1Char('"') + phrase + QLatin1Char('"')), right, int(voices.size()), wrong);
    }
    const auto rejection = [&](const QStringList& sentences) {
        int rejected = 0;
        for (const Voice& v : voices)
            for (const QString& s : sentences) {
                const QString heard = hear(r, speak(s, v));
                rejected += heard.isEmpty();
                if (!heard.isEmpty())
                    std::printf("    taken: \"%s\" (%s %d wpm) -> \"%s\"\n", qPrintable(s), v.name, v.wordsPerMinute, qPrintable(heard));
            }
        return std::pair{rejected, int(sentences.size() * voices.size())};
    };
    const auto [tuned, tunedOf] = rejection(everydaySentences());
    const auto [heldOut, heldOutOf] = rejection(heldOutSentences());
    std::printf("%-22s %6d of %-3d (%.1f %%)\n", "all commands", allRight, all, 100.0 * allRight / all);
    std::printf("%-22s %6d of %-3d (%.1f %%)\n", "rejected (tuning)", tuned, tunedOf, 100.0 * tuned / tunedOf);
    std::printf("%-22s %6d of %-3d (%.1f %%)\n", "rejected (held out)", heldOut, heldOutOf, 100.0 * heldOut / heldOutOf);
}

void throughTheAudioServer()
{
    PulseServer pulse;
    QString error;
    if (!pulse.start(&error) || !pulse.addMicrophone(&error)) {
        std::printf("no audio server: %s\n", qPrintable(error));
        return;
    }
    // Set before the agent is made, so that its audio connection goes to this private server and
    // not to the user's.
    qputenv("PULSE_SERVER", pulse.serverAddress().toLocal8Bit());
    QTemporaryDir tmp;
    nb::DesktopAgent agent({QStringLiteral(NB_CHARACTERS_DIR)}, tmp.filePath(QStringLiteral("agent.conf")));
    agent.Characters().Load(QStringLiteral("Genie"));
    auto& c = dynamic_cast<nb::DesktopCharacter&>(agent.Characters().Item(QStringLiteral("Genie")));
    for (int i = 0; i < kPhrases.size(); ++i)
        c.Commands().Add(QString::fromLatin1(kNames[i]), kPhrases[i], kPhrases[i]);
    nb::ListeningController& ears = agent.listening();
    QString lastVoice;
    qint64 commandAt = -1;
    QElapsedTimer clock;
    clock.start();
    // The time is stamped inside the handler, so the waiting loops further down add nothing to the
    // latency.
    QObject::connect(&agent, &nb::AgentControl::Command, [&](const nb::AgentUserInput& in) {
        lastVoice = in.Voice;
        commandAt = clock.nsecsElapsed();
    });
    bool decided = false;
    QObject::connect(&ears, &nb::ListeningController::utteranceDone, [&] { decided = true; });
    runFor(1500); // the model loads on the worker

    // Each phrase played into the null sink while "the key is held".
    QList<double> latencies;
    int heardRight = 0, tries = 0;
    const QList<Voice> voices{{"en-us", 170}, {"en-us+m3", 140}, {"en-us+f2", 190}};
    for (int round = 0; round < 2; ++round)
        for (const Voice& v : voices)
            for (const QString& phrase : kPhrases) {
                const QString file = tmp.filePath(QStringLiteral("say.raw"));
                QFile f(file);
                (void)f.open(QIODevice::WriteOnly);
                f.write(bytes(speak(phrase, v)));
                f.close();
                // Cleared before listening starts, so that a result of the previous phrase cannot
                // be counted for this one.
                lastVoice.clear();
                commandAt = -1;
                decided = false;
                ears.startListening(c, nb::ListeningController::WhileKeyHeld);
                if (!ears.isListening()) {
                    std::printf("cannot listen: %s\n", qPrintable(ears.tip().text()));
                    return;
                }
                QProcess play;
                play.setProcessEnvironment(pulse.environment());
                play.start(QStringLiteral("pacat"), {QStringLiteral("-d"), QStringLiteral("nullsink"), QStringLiteral("--format=s16le"),
                                                      QStringLiteral("--rate=16000"), QStringLiteral("--channels=1"), file});
                // Waits by processing events instead of blocking, so the agent keeps working while
                // pacat plays.
                runUntil([&] { return play.state() == QProcess::NotRunning; }, 10000);
                runFor(150); // the user lets go a moment after the last word
                // Taken before stopListening, so the time spent in that call is part of the
                // latency.
                const qint64 releasedAt = clock.nsecsElapsed();
                ears.stopListening();
                // When nothing was recognised no Command follows, so a decision with an empty
                // lastVoice ends the wait too. The 20 ms after it let a Command that arrives just
                // behind the decision still be seen.
                runUntil([&] { return decided && (commandAt >= 0 || lastVoice.isEmpty()); }, 5000);
                runFor(20);
                ++tries;
                // Only correctly heard phrases contribute a latency; a miss has no Command time to
                // measure.
                if (lastVoice == phrase) {
                    ++heardRight;
                    latencies << double(commandAt - releasedAt) / 1e6;
                }
            }
    std::sort(latencies.begin(), latencies.end());
    // Picks from the sorted list by index: with all 36 tries heard, 0.5 gives index 18 and 0.95
    // gives 34. The index is capped at the last entry, and -1 stands for no data.
    const auto at = [&](double q) { return latencies.isEmpty() ? -1.0 : latencies[qMin(int(latencies.size()) - 1, int(q * latencies.size()))]; };
    std::printf("%-22s %6d of %-3d\n", "heard through Pulse", heardRight, tries);
    std::printf("%-22s median %.0f ms, p95 %.0f ms\n", "release -> Command", at(0.5), at(0.95));

    runFor(2500); // the tips close
    // Idle load is taken before and after listening, so that work left running by stopListening
    // would show as a difference.
    const double idle = percentOfCore(5000);
    ears.startListening(c, nb::ListeningController::WhileKeyHeld);
    const double listening = percentOfCore(5000);
    ears.stopListening();
    runFor(500);
    const double after = percentOfCore(5000);
    std::printf("%-22s listening %.1f %%, not listening %.1f %% (before), %.1f %% (after)\n", "CPU of one core", listening, idle, after);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QElapsedTimer t;
    t.start();
    recognition();
    if (!app.arguments().contains(QStringLiteral("--recognition-only")))
        throughTheAudioServer();
    std::printf("(%.1f s)\n", t.elapsed() / 1000.0);
    return 0;
}
