// Listening through a real audio path: a private PulseAudio daemon whose
// null sink's monitor is the microphone, on a private X display so the
// listening key is a real global key. Phrases are played into the sink
// while the character listens.
#include "AgentFixture.h"
#include "PulseServer.h"
#include "SpokenPhrases.h"

#include "platform/agent/AgentOptions.h"
#include "platform/agent/AudioServer.h"
#include "platform/agent/ListeningController.h"
#include "platform/agent/ListeningKey.h"
#include "platform/agent/ListeningTip.h"
#include "platform/agent/SpeechRecognizer.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>

using namespace nbtest;

namespace {
// Runs ListeningController against real audio and real key events. The fixture starts one
// PulseServer for the suite and names it in PULSE_SERVER, so it has to be up before a test
// listens, speaks or counts streams. A test loads a character, empties the event log once the
// character idles, starts listening by key, call or menu item, and plays synthesised speech into
// the null sink with pacat. The outcome is then read from the tip's text, the logged Command
// events and the number of recording streams.
PulseServer* g_pulse = nullptr;

// Recording streams open on the daemon: the microphone in use.
int recordingStreams()
{
    QProcess p;
    p.setProcessEnvironment(g_pulse->environment());
    p.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
    if (!p.waitForFinished(5000))
        return -1;
    // Lines: index, source, client, ...; the remapped microphone's own
    // stream has no client.
    int n = 0;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        n += fields.size() > 2 && fields[2] != "-";
    }
    return n;
}

// What a recogniser is fed, utterance by utterance, kept for the test to
// compare with what was played.
struct Tape
{
    std::mutex mutex;
    std::vector<std::vector<int16_t>> utterances;

    std::vector<int16_t> last()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return utterances.empty() ? std::vector<int16_t>{} : utterances.back();
    }
};

class TapeRecognizer : public nb::SpeechRecognizer
{
public:
    explicit TapeRecognizer(std::shared_ptr<Tape> tape) : m_tape(std::move(tape)) {}
    bool setPhrases(const QStringList&, QStringList*, QString*) override { return true; }
    void begin() override
    {
        std::lock_guard<std::mutex> lock(m_tape->mutex);
        m_tape->utterances.emplace_back();
    }
    void feed(const int16_t* samples, int count) override
    {
        std::lock_guard<std::mutex> lock(m_tape->mutex);
        m_tape->utterances.back().insert(m_tape->utterances.back().end(), samples, samples + count);
    }
    QString finish() override { return {}; }

private:
    std::shared_ptr<Tape> m_tape;
};

// Noise below 7 kHz, different for every seed: any 50 ms of it is found at
// one place only, and it passes the server's resampling.
std::vector<int16_t> markedNoise(unsigned seed, int count)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> white(-12000, 12000);
    std::vector<double> x(size_t(count) + 4);
    for (double& v : x)
        v = white(random);
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i + 2 < x.size(); ++i)
            x[i] = (x[i] + 2 * x[i + 1] + x[i + 2]) / 4;
    return std::vector<int16_t>(x.begin(), x.begin() + count);
}

// Normalised correlation of the pattern with the signal at the offset.
double correlation(const std::vector<int16_t>& signal, long at, const int16_t* pattern, int n)
{
    if (at < 0 || at + n > long(signal.size()))
        return 0;
    double sp = 0, ss = 0, pp = 0;
    for (int i = 0; i < n; ++i) {
        sp += double(signal[size_t(at + i)]) * pattern[i];
        ss += double(signal[size_t(at + i)]) * signal[size_t(at + i)];
        pp += double(pattern[i]) * pattern[i];
    }
    return ss > 0 && pp > 0 ? sp / std::sqrt(ss * pp) : 0;
}

// Where in the signal the pattern lies best, and how well.
std::pair<long, double> bestPlace(const std::vector<int16_t>& signal, const int16_t* pattern, int n, long from, long to)
{
    const ExcusedWait testsOwnWork;
    std::pair<long, double> best{-1, 0};
    for (long at = std::max(0L, from); at <= std::min(to, long(signal.size()) - n); ++at) {
        const double c = correlation(signal, at, pattern, n);
        if (c > best.second)
            best = {at, c};
    }
    return best;
}
} // namespace

class PulseListening : public AgentTest
{
protected:
    static void SetUpTestSuite()
    {
        g_pulse = new PulseServer;
        QString error;
        if (!g_pulse->start(&error) || !g_pulse->addMicrophone(&error) || !g_pulse->playSilence(&error))
            FAIL() << error.toStdString();
        qputenv("PULSE_SERVER", g_pulse->serverAddress().toLocal8Bit());
    }
    static void TearDownTestSuite()
    {
        delete g_pulse;
        g_pulse = nullptr;
    }

    // Waits for the first idle and then empties the log, so that whatever a test finds there later
    // came after the character had settled, not from its being loaded and shown.
    nb::DesktopCharacter& loadWithCommands()
    {
        quiet();
        auto& c = load();
        for (const auto& cmd : kCommands)
            c.Commands().Add(QString::fromLatin1(cmd[0]), QString::fromLatin1(cmd[0]), QString::fromLatin1(cmd[1]));
        c.Show();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method has to
        // return a reference.
        EXPECT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }));
        log->events.clear();
        return c;
    }
    nb::ListeningController& ears() { return agent->listening(); }

    // Plays the phrase into the null sink, as if said into the microphone;
    // returns once it has been played.
    void say(const QString& text, const Voice& voice = testVoices().first())
    {
        // A raw file has no header to describe its samples, so the format, rate and channel count
        // given to pacat below must match what speak() produces. A wrong rate would play the
        // phrase too fast or too slow.
        const QString file = tmp.filePath(QStringLiteral("said.raw"));
        QFile f(file);
        // A failed ASSERT leaves say() only; the calling test carries on and fails later for want
        // of its event.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes(speak(text, voice)));
        f.close();
        QProcess play;
        play.setProcessEnvironment(g_pulse->environment());
        play.start(QStringLiteral("pacat"), {QStringLiteral("-d"), QStringLiteral("nullsink"), QStringLiteral("--format=s16le"),
                                              QStringLiteral("--rate=16000"), QStringLiteral("--channels=1"), file});
        ASSERT_TRUE(waitFor([&] { return play.state() == QProcess::NotRunning; }, 15000));
        ASSERT_EQ(play.exitCode(), 0) << play.readAllStandardError().toStdString();
        // Keeps the event loop running a little longer, giving the end of the phrase time to come
        // through the monitor before the caller stops listening.
        QTest::qWait(150);
    }

    // Starts playing 16 kHz samples into the null sink with little buffering.
    std::unique_ptr<QProcess> startPlaying(const std::vector<int16_t>& pcm, const QString& name)
    {
        const QString file = tmp.filePath(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes(pcm));
        f.close();
        auto play = std::make_unique<QProcess>();
        play->setProcessEnvironment(g_pulse->environment());
        play->start(QStringLiteral("pacat"), {QStringLiteral("-d"), QStringLiteral("nullsink"), QStringLiteral("--format=s16le"),
                                               QStringLiteral("--rate=16000"), QStringLiteral("--channels=1"),
                                               QStringLiteral("--latency-msec=20"), file});
        return play;
    }

    // Presses the real key, starts the speech the given time later (or, at
    // -1, once the microphone's samples flow), releases the key after it and
    // returns the verdict: the voice text heard, or empty for none.
    QString sayAfterKey(const std::vector<int16_t>& speech, int afterMs)
    {
        QString verdict;
        bool done = false;
        auto conn = QObject::connect(&ears(), &nb::ListeningController::utteranceDone, [&](const QString& v) {
            verdict = v;
            done = true;
        });
        const QString file = QStringLiteral("speech.raw");
        EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("Scroll_Lock")}), 0);
        if (afterMs >= 0)
            QTest::qWait(afterMs);
        else
            EXPECT_TRUE(waitFor([&] { return ears().isHearing(); }, 5000));
        std::unique_ptr<QProcess> play = startPlaying(speech, file);
        EXPECT_TRUE(waitFor([&] { return play->state() == QProcess::NotRunning; }, 15000));
        EXPECT_EQ(play->exitCode(), 0) << play->readAllStandardError().toStdString();
        QTest::qWait(300);
        EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("Scroll_Lock")}), 0);
        EXPECT_TRUE(waitFor([&] { return done; }, 15000)) << "no verdict; tip: " << ears().tip().text().toStdString();
        QObject::disconnect(conn);
        return verdict;
    }

    // Holds the listening key (a real key event on the X server) meanwhile.
    void holdKeyWhile(const std::function<void()>& meanwhile)
    {
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("Scroll_Lock")}), 0);
        ASSERT_TRUE(waitFor([&] { return ears().isHearing(); }, 5000)) << "the key did not start listening: " << ears().tip().text().toStdString();
        meanwhile();
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("Scroll_Lock")}), 0);
    }
};

TEST_F(PulseListening, HoldingTheKeyAndSayingACommandRaisesItsCommandEvent)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    auto& c = loadWithCommands();
    ASSERT_TRUE(ears().key().isGrabbed()) << ears().keyProblem().toStdString();
    const struct
    {
        const char* said;
        const char* event;
    } cases[] = {
        {"check mail", "Command CheckMail voice=check mail"},
        {"setup nimbrelle", "Command Setup voice=setup nimbrelle"},
        {"show all quotes", "Command AllQuotes voice=show all quotes"},
    };
    for (const auto& k : cases) {
        holdKeyWhile([&] {
            EXPECT_EQ(ears().tip().text(), QStringLiteral("Nimby is listening\u2026"));
            say(QString::fromLatin1(k.said));
        });
        // The first utterance also waits for the speech model to load.
        ASSERT_TRUE(waitFor([&] { return !log->events.isEmpty(); }, 30000))
            << k.said << "; tip: " << ears().tip().text().toStdString();
        EXPECT_EQ(log->events, QStringList{QString::fromLatin1(k.event)});
        EXPECT_EQ(ears().tip().text(), QStringLiteral("Heard: ") + QString::fromLatin1(k.said));
        EXPECT_FALSE(ears().isListening());
        log->events.clear();
    }
    Q_UNUSED(c);
}

// The words said as the first sound of the recording.
TEST_F(PulseListening, EachCommandIsHeardWhenSpeechStartsRightAfterTheKeyGoesDown)
{
    // What is said before the microphone runs would be lost: "setup
    // nimbrelle" without its start was taken for "end nimbrelle".
    loadWithCommands();
    ASSERT_TRUE(ears().key().isGrabbed()) << ears().keyProblem().toStdString();
    for (const int afterMs : {50, 200, 400})
        for (const auto& cmd : kCommands) {
            const QString phrase = QString::fromLatin1(cmd[1]);
            // The voice in which every command lies far inside the bar.
            const QString heard = sayAfterKey(withoutLeadingPause(speak(phrase, testVoices().at(1))), afterMs);
            EXPECT_EQ(heard, phrase) << "said " << cmd[1] << " " << afterMs << " ms after the key; tip: "
                                     << ears().tip().text().toStdString();
            if (heard == phrase) {
                EXPECT_EQ(log->events, QStringList{QStringLiteral("Command %1 voice=%2").arg(QLatin1String(cmd[0]), phrase)});
            }
            log->events.clear();
        }
}

TEST_F(PulseListening, SetupNimbrelleIsNeverHeardAsEndNimbrelle)
{
    loadWithCommands();
    for (const Voice& v : testVoices().mid(0, 3))
        for (const int afterMs : {50, 400}) {
            const QString heard = sayAfterKey(withoutLeadingPause(speak(QStringLiteral("setup nimbrelle"), v)), afterMs);
            EXPECT_NE(heard, QStringLiteral("end nimbrelle")) << v.name << " " << afterMs << " ms after the key";
            EXPECT_FALSE(log->events.contains(QStringLiteral("Command End voice=end nimbrelle")));
            log->events.clear();
        }
}

TEST_F(PulseListening, TheSameRecordingGetsTheSameVerdictEveryTime)
{
    loadWithCommands();
    // Played once the samples flow, so all of it is heard each time.
    // Renderings far inside the bar: through a live audio path what the
    // microphone catches of one shifts a little each time, so one near the
    // bar could still fall either way.
    for (const QString& said : {QStringLiteral("check mail"), QStringLiteral("show all quotes")}) {
        const std::vector<int16_t> speech = speak(said, testVoices().at(1));
        QStringList verdicts;
        for (int i = 0; i < 5; ++i)
            verdicts << sayAfterKey(speech, -1);
        EXPECT_EQ(verdicts.count(verdicts.first()), 5) << said.toStdString() << ": " << verdicts.join(u'|').toStdString();
        log->events.clear();
    }
}

TEST_F(PulseListening, TheTipSaysListeningOnlyOnceTheMicrophonesSamplesFlow)
{
    auto& c = loadWithCommands();
    QString tipAtStart;
    bool hearingAtFlow = false;
    auto started = QObject::connect(&ears(), &nb::ListeningController::listeningChanged, [&](bool on) {
        if (on)
            tipAtStart = ears().tip().text();
    });
    auto flowing = QObject::connect(&ears(), &nb::ListeningController::samplesFlowing, [&] {
        hearingAtFlow = ears().tip().text() == QStringLiteral("Nimby is listening\u2026");
    });
    ears().startListening(c, nb::ListeningController::WhileKeyHeld);
    ASSERT_TRUE(ears().isListening());
    EXPECT_NE(tipAtStart, QStringLiteral("Nimby is listening\u2026"));
    ASSERT_TRUE(waitFor([&] { return ears().isHearing(); }, 5000));
    EXPECT_TRUE(hearingAtFlow);
    EXPECT_GE(ears().firstSampleMs(), 0);
    ears().stopListening();
    QObject::disconnect(started);
    QObject::disconnect(flowing);
}

TEST_F(PulseListening, TheRecogniserIsFedWhatWasPlayedWholeOnceAndInOrder)
{
    // The real microphone and controller, with a recogniser that keeps what
    // it is fed.
    auto tape = std::make_shared<Tape>();
    nb::AgentOptions options(optionsFile());
    nb::ListeningController ears(options, [tape] { return std::make_unique<TapeRecognizer>(tape); });
    quiet();
    auto& c = load();
    c.Commands().Add(QStringLiteral("CheckMail"), QStringLiteral("CheckMail"), QStringLiteral("check mail"));
    ASSERT_TRUE(waitFor([] { return nb::AudioServer::instance().answers(); }, 20000));
    constexpr int kWindow = 800; // 50 ms
    constexpr int kLength = 24000; // 1.5 s
    for (unsigned listen = 1; listen <= 3; ++listen) {
        SCOPED_TRACE(listen);
        const std::vector<int16_t> played = markedNoise(listen, kLength);
        // Sound while nobody listens (then a pause, so that all of it is
        // over once the player is done) is no part of the next listen.
        std::vector<int16_t> unheard = markedNoise(100 + listen, kLength / 3);
        unheard.resize(unheard.size() + 4800);
        std::unique_ptr<QProcess> before = startPlaying(unheard, QStringLiteral("unheard.raw"));
        ASSERT_TRUE(waitFor([&] { return before->state() == QProcess::NotRunning; }, 15000));
        ASSERT_EQ(before->exitCode(), 0) << before->readAllStandardError().toStdString();
        bool done = false;
        auto conn = QObject::connect(&ears, &nb::ListeningController::utteranceDone, [&] { done = true; });
        ears.startListening(c, nb::ListeningController::WhileKeyHeld);
        ASSERT_TRUE(ears.isListening()) << ears.tip().text().toStdString();
        ASSERT_TRUE(waitFor([&] { return ears.isHearing(); }, 10000)) << ears.tip().text().toStdString();
        std::unique_ptr<QProcess> play = startPlaying(played, QStringLiteral("noise.raw"));
        ASSERT_TRUE(waitFor([&] { return tape->last().size() > size_t(kLength) / 3; }, 15000));
        // A busy UI thread while samples come: they wait, and none is lost.
        {
            const ExcusedWait testsOwnWork;
            QElapsedTimer busy;
            busy.start();
            while (busy.elapsed() < 400) {
            }
        }
        ASSERT_TRUE(waitFor([&] { return play->state() == QProcess::NotRunning; }, 15000));
        ASSERT_EQ(play->exitCode(), 0) << play->readAllStandardError().toStdString();
        // Until the end of the sound, and a little silence, has come.
        ASSERT_TRUE(waitFor([&] {
            const std::vector<int16_t> got = tape->last();
            const std::pair<long, double> end =
                bestPlace(got, played.data() + kLength - kWindow, kWindow, long(got.size()) - 16000, long(got.size()));
            return end.second > 0.9 && long(got.size()) > end.first + 3 * kWindow;
        }, 15000));
        ears.stopListening();
        ASSERT_TRUE(waitFor([&] { return done; }, 15000));
        QObject::disconnect(conn);

        const ExcusedWait testsOwnWork;
        const std::vector<int16_t> got = tape->last();
        // Where the sound begins in what was fed.
        const std::pair<long, double> start = bestPlace(got, played.data(), kWindow, 0, long(got.size()));
        ASSERT_GT(start.second, 0.9) << "the start of the sound was not fed";
        // Before it only the silence the room makes: nothing from an earlier
        // listen or from while nobody listened.
        for (long i = 0; i + 200 < start.first; ++i)
            ASSERT_LT(std::abs(got[size_t(i)]), 300) << "sound before the sound played, at sample " << i;
        // Every 50 ms of it once, where it belongs: none dropped, repeated or
        // moved.
        for (int w = 0; w + kWindow <= kLength; w += kWindow) {
            const long expected = start.first + w;
            EXPECT_GT(correlation(got, expected, played.data() + w, kWindow), 0.9) << "piece at " << w << " not in place";
            const std::pair<long, double> elsewhere = std::max(
                bestPlace(got, played.data() + w, kWindow, 0, expected - kWindow),
                bestPlace(got, played.data() + w, kWindow, expected + kWindow, long(got.size())),
                [](auto a, auto b) { return a.second < b.second; });
            EXPECT_LT(elsewhere.second, 0.5) << "piece at " << w << " also fed at " << elsewhere.first;
        }
    }
    ASSERT_EQ(tape->utterances.size(), 3u);
}

TEST_F(PulseListening, AServerThatStopsAnsweringOrGoesAwayNeverHoldsTheUIThread)
{
    ASSERT_TRUE(waitFor([] { return nb::AudioServer::instance().answers(); }, 20000));
    // A daemon of its own: the suite's has to stay.
    PulseServer own;
    {
        const ExcusedWait testsOwnWork;
        QString error;
        ASSERT_TRUE(own.start(&error) && own.addMicrophone(&error) && own.playSilence(&error)) << error.toStdString();
    }
    const QByteArray suites = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", own.serverAddress().toLocal8Bit());
    auto tape = std::make_shared<Tape>();
    nb::AgentOptions options(optionsFile());
    auto ears = std::make_unique<nb::ListeningController>(options, [tape] { return std::make_unique<TapeRecognizer>(tape); });
    quiet();
    auto& c = load();
    c.Commands().Add(QStringLiteral("CheckMail"), QStringLiteral("CheckMail"), QStringLiteral("check mail"));
    ASSERT_TRUE(waitFor([&] {
        ears->startListening(c, nb::ListeningController::WhileKeyHeld);
        return ears->isListening();
    }, 10000)) << ears->tip().text().toStdString();
    ASSERT_TRUE(waitFor([&] { return ears->isHearing(); }, 10000)) << ears->tip().text().toStdString();
    // Stops answering: letting go, and the next press and release, wait
    // for nothing.
    own.freeze();
    ears->stopListening();
    EXPECT_FALSE(ears->isListening());
    ears->startListening(c, nb::ListeningController::WhileKeyHeld);
    EXPECT_TRUE(ears->isListening());
    EXPECT_FALSE(ears->isHearing());
    ears->stopListening();
    own.thaw();
    // Answers again: heard from as before.
    ears->startListening(c, nb::ListeningController::WhileKeyHeld);
    ASSERT_TRUE(waitFor([&] { return ears->isHearing(); }, 10000)) << ears->tip().text().toStdString();
    // Goes away mid-listen: the listen ends and says why, and so does the
    // next press.
    {
        const ExcusedWait testsOwnWork;
        own.kill();
    }
    const QStringList why{QStringLiteral("No microphone was found."), QStringLiteral("The microphone cannot be opened.")};
    EXPECT_TRUE(waitFor([&] { return !ears->isListening() && why.contains(ears->tip().text()); }, 10000))
        << ears->tip().text().toStdString();
    ears->tip().hide();
    ears->startListening(c, nb::ListeningController::WhileKeyHeld);
    EXPECT_TRUE(waitFor([&] { return !ears->isListening() && why.contains(ears->tip().text()); }, 10000))
        << ears->tip().text().toStdString();
    ears.reset();
    qputenv("PULSE_SERVER", suites);
    stalls.check();
}

TEST_F(PulseListening, TheEventCarriesTheCommandsOwnVoiceTextAsStored)
{
    auto& c = load();
    c.Commands().Add(QStringLiteral("Mail"), QStringLiteral("Mail"), QStringLiteral("Check Mail!"));
    c.Show();
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }));
    log->events.clear();
    ears().startListening(c, nb::ListeningController::WhileKeyHeld);
    ASSERT_TRUE(ears().isListening()) << ears().tip().text().toStdString();
    say(QStringLiteral("check mail"));
    ears().stopListening();
    EXPECT_TRUE(log->events.isEmpty()) << "never from inside a call";
    ASSERT_TRUE(waitFor([&] { return !log->events.isEmpty(); }, 30000)) << "tip: " << ears().tip().text().toStdString();
    EXPECT_EQ(log->events, QStringList{QStringLiteral("Command Mail voice=Check Mail!")});
}

TEST_F(PulseListening, OtherSpeechIsNotUnderstoodAndRaisesNothing)
{
    auto& c = loadWithCommands();
    for (const QString& sentence : {QStringLiteral("let's have lunch on friday"), QStringLiteral("play some music")}) {
        bool done = false;
        auto conn = QObject::connect(&ears(), &nb::ListeningController::utteranceDone, [&] { done = true; });
        ears().startListening(c, nb::ListeningController::WhileKeyHeld);
        say(sentence);
        ears().stopListening();
        ASSERT_TRUE(waitFor([&] { return done; }, 30000));
        QObject::disconnect(conn);
        EXPECT_EQ(ears().tip().text(), QStringLiteral("Didn't understand"));
        QTest::qWait(100);
        EXPECT_TRUE(log->events.isEmpty()) << log->events.join(u',').toStdString();
    }
}

TEST_F(PulseListening, ListenOnTheMenuHearsOneUtteranceEndedBySilence)
{
    auto& c = loadWithCommands();
    std::unique_ptr<QMenu> menu(c.createMenu());
    QAction* listen = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Listen"))
            listen = a;
    ASSERT_NE(listen, nullptr);
    // Triggering the action does what a click would, without the menu being opened.
    listen->trigger();
    ASSERT_TRUE(ears().isListening()) << ears().tip().text().toStdString();
    say(QStringLiteral("last quote"));
    // No key, no call: the pause after the words ends it.
    ASSERT_TRUE(waitFor([&] { return !log->events.isEmpty(); }, 8000));
    EXPECT_EQ(log->events, QStringList{QStringLiteral("Command LastQuote voice=last quote")});
    EXPECT_FALSE(ears().isListening());
}

TEST_F(PulseListening, TheMicrophoneIsOpenOnlyWhileListening)
{
    auto& c = loadWithCommands();
    EXPECT_EQ(recordingStreams(), 0);
    ears().startListening(c, nb::ListeningController::WhileKeyHeld);
    // The daemon opens and closes the stream in its own time, so the count is polled instead of
    // read once.
    ASSERT_TRUE(waitFor([] { return recordingStreams() == 1; }, 5000));
    ears().stopListening();
    EXPECT_TRUE(waitFor([] { return recordingStreams() == 0; }, 5000));
}

TEST_F(PulseListening, SpeechInputOffNeitherGrabsTheKeyNorListens)
{
    auto& c = loadWithCommands();
    // The setting is written through a second AgentOptions on the same options file; the running
    // controller takes it up in applyOptions().
    nb::AgentOptions(optionsFile()).setSpeechInput(false);
    agent->listening().applyOptions();
    EXPECT_FALSE(ears().key().isGrabbed());
    // Even a direct call is refused, not just the key and the menu item.
    ears().startListening(c, nb::ListeningController::UntilSilence);
    EXPECT_FALSE(ears().isListening());
    std::unique_ptr<QMenu> menu(c.createMenu());
    for (QAction* a : menu->actions())
        EXPECT_NE(a->text(), QStringLiteral("Listen"));
    EXPECT_EQ(recordingStreams(), 0);
}

TEST_F(PulseListening, ACharacterSpeakingRussianCannotListenAndSaysSo)
{
    auto& c = loadWithCommands();
    // 1049 is the Windows language id for Russian and 1033 the one for US English.
    c.setLanguageID(1049);
    ears().startListening(c, nb::ListeningController::WhileKeyHeld);
    EXPECT_FALSE(ears().isListening());
    EXPECT_EQ(ears().tip().text(), QStringLiteral("Listening is not available in this character's language."));
    EXPECT_EQ(recordingStreams(), 0);
    // The same character can listen again once its language is English, so the refusal follows the
    // language at the time of the call and does not stick.
    c.setLanguageID(1033);
    ears().startListening(c, nb::ListeningController::WhileKeyHeld);
    EXPECT_TRUE(ears().isListening());
    ears().stopListening();
}
