// Speech played into a PulseAudio null sink and recorded from its monitor.
#include "AgentFixture.h"
#include "PulseServer.h"

#include "platform/agent/AgentOptions.h"
#include "platform/agent/SpeechPlayer.h"
#include "platform/agent/SpeechSynthesizer.h"
#include "platform/agent/TextBound.h"

#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QProcess>
#include <atomic>
#include <thread>

using namespace nbtest;

namespace {
// Set for the lifetime of the suite by PulseSpeech; loudWhile() and the tests use it without a
// null check.
PulseServer* g_pulse = nullptr;

// Records the null sink's monitor while the action runs; the loud samples.
int loudWhile(const QString& file, const std::function<void()>& action)
{
    // A recorder that does not start or a file that cannot be opened gives -1, not 0. Tests that
    // expect silence compare with exactly 0, so a failed recording cannot pass for a quiet one.
    QProcess rec;
    rec.setProcessEnvironment(g_pulse->environment());
    rec.start(QStringLiteral("parec"), {QStringLiteral("-d"), QStringLiteral("nullsink.monitor"), QStringLiteral("--format=s16le"),
                                        QStringLiteral("--channels=1"), QStringLiteral("--rate=22050"), file});
    if (!rec.waitForStarted(5000))
        return -1;
    // Gives the recorder time to be running before the action makes a sound; the same pause
    // afterwards lets the tail of the sound get into the recording.
    QTest::qWait(300);
    action();
    QTest::qWait(300);
    rec.terminate();
    if (!rec.waitForFinished(3000)) {
        rec.kill();
        rec.waitForFinished(3000);
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pcm = f.readAll();
    const auto* s = reinterpret_cast<const int16_t*>(pcm.constData());
    int loud = 0;
    // The recording is 16-bit mono without a header, so two bytes make one sample. Each sample
    // beyond 1000 either way, about 3 % of full scale, adds one.
    for (qsizetype i = 0; i < pcm.size() / 2; ++i)
        loud += std::abs(s[i]) > 1000;
    return loud;
}

// The same count as in loudWhile(), for a recording held in memory that is still growing.
int loudIn(const QByteArray& pcm)
{
    const auto* s = reinterpret_cast<const int16_t*>(pcm.constData());
    int loud = 0;
    for (qsizetype i = 0; i < pcm.size() / 2; ++i)
        loud += std::abs(s[i]) > 1000;
    return loud;
}

// A text at the length a request is cut to: close to two minutes of voice.
QString longestText()
{
    QString t;
    // Whole sentences are added until the text is long enough, then it is cut to exactly the
    // limit, possibly in the middle of a word.
    while (t.size() < nb::TextBound::SpeechLength)
        t += QStringLiteral("You have a new message from Ann about the picnic on Saturday, please read it soon. ");
    return t.left(nb::TextBound::SpeechLength);
}
} // namespace

class PulseSpeech : public AgentTest
{
protected:
    static void SetUpTestSuite()
    {
        // One daemon serves all tests of the suite. If it does not start, FAIL() returns before
        // PULSE_SERVER is set.
        g_pulse = new PulseServer;
        QString error;
        if (!g_pulse->start(&error))
            FAIL() << error.toStdString();
        // Before the media layer first looks for devices.
        qputenv("PULSE_SERVER", g_pulse->serverAddress().toLocal8Bit());
    }
    static void TearDownTestSuite()
    {
        // Deleting the object also kills the daemon.
        delete g_pulse;
        g_pulse = nullptr;
    }
};

TEST_F(PulseSpeech, TheVoiceReachesTheSoundCardInStepWithTheWords)
{
    ASSERT_FALSE(QMediaDevices::defaultAudioOutput().isNull()) << "the null sink is a device";
    auto& c = load();
    QList<int> words;
    QObject::connect(&c, &nb::DesktopCharacter::wordSpoken, [&](int i) { words << i; });
    c.Show();
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }));
    // Without this the wait after Speak would be met at once by the IdleStart of the Show.
    log->events.clear();

    const QString wav = tmp.filePath(QStringLiteral("heard.raw"));
    QProcess rec;
    rec.setProcessEnvironment(g_pulse->environment());
    rec.start(QStringLiteral("parec"), {QStringLiteral("-d"), QStringLiteral("nullsink.monitor"), QStringLiteral("--format=s16le"),
                                        QStringLiteral("--channels=1"), QStringLiteral("--rate=22050"), wav});
    ASSERT_TRUE(rec.waitForStarted(5000));
    QTest::qWait(300);

    c.Speak(QStringLiteral("Hello, you have new mail waiting."));
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }, 20000));
    QTest::qWait(300);
    rec.terminate();
    if (!rec.waitForFinished(3000)) {
        rec.kill();
        rec.waitForFinished(3000);
    }
    // Six words, each reported once and in order, counted from 0.
    EXPECT_EQ(words, QList<int>({0, 1, 2, 3, 4, 5}));

    QFile f(wav);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pcm = f.readAll();
    const auto* s = reinterpret_cast<const int16_t*>(pcm.constData());
    int loud = 0;
    for (qsizetype i = 0; i < pcm.size() / 2; ++i)
        loud += std::abs(s[i]) > 1000;
    // At 22050 samples a second, 2000 loud ones are about 0.09 seconds: enough to tell a voice
    // from silence without depending on how it sounds.
    EXPECT_GT(loud, 2000) << "recorded " << pcm.size() << " bytes";
}

TEST_F(PulseSpeech, SpeechOutputOffPlaysNothing)
{
    nb::AgentOptions(optionsFile()).setSpeechOutput(false);
    // Effects are off as well, since the test asks for exactly zero loud samples and must not pick
    // up any other sound of the character.
    nb::AgentOptions(optionsFile()).setSoundEffects(false);
    auto& c = load();
    c.Show();
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }));
    log->events.clear();
    QProcess rec;
    const QString wav = tmp.filePath(QStringLiteral("quiet.raw"));
    rec.setProcessEnvironment(g_pulse->environment());
    rec.start(QStringLiteral("parec"), {QStringLiteral("-d"), QStringLiteral("nullsink.monitor"), QStringLiteral("--format=s16le"),
                                        QStringLiteral("--channels=1"), QStringLiteral("--rate=22050"), wav});
    ASSERT_TRUE(rec.waitForStarted(5000));
    QTest::qWait(300);
    c.Speak(QStringLiteral("Nobody should hear this."));
    // A speech without sound must still run its course and end in IdleStart, or clients would wait
    // for it in vain.
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }, 20000));
    rec.terminate();
    if (!rec.waitForFinished(3000)) {
        rec.kill();
        rec.waitForFinished(3000);
    }
    QFile f(wav);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pcm = f.readAll();
    const auto* s = reinterpret_cast<const int16_t*>(pcm.constData());
    int loud = 0;
    for (qsizetype i = 0; i < pcm.size() / 2; ++i)
        loud += std::abs(s[i]) > 1000;
    EXPECT_EQ(loud, 0);
}

TEST_F(PulseSpeech, SoundEffectsPlayOnlyWhenSwitchedOn)
{
    // The option is written before each load(), so every round starts with a fresh character that
    // can read the current setting.
    for (bool on : {true, false}) {
        nb::AgentOptions(optionsFile()).setSoundEffects(on);
        auto& c = load();
        const int loud = loudWhile(tmp.filePath(QStringLiteral("effects.raw")), [&] {
            c.Show();
            // A failed assertion leaves only the lambda; loudWhile() still stops the recorder and
            // counts.
            ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }));
            QTest::qWait(300);
        });
        if (on)
            EXPECT_GT(loud, 200) << "the appearing sound";
        else
            EXPECT_EQ(loud, 0);
        // Frees the ID, as loading "Genie" a second time would throw.
        agent->Characters().Unload(QStringLiteral("Genie"));
        log->events.clear();
    }
}

TEST_F(PulseSpeech, ALongTextIsHeardWhileTheRestIsStillToBeSynthesisedAndStopEndsBoth)
{
    const QString text = longestText();
    // Whole, for comparison (before the character takes the library).
    const qsizetype wholeBytes = nb::SpeechSynthesizer::synthesize(text, 1033).pcm.size();
    auto& c = load();
    QList<int> words;
    QObject::connect(&c, &nb::DesktopCharacter::wordSpoken, [&](int i) { words << i; });
    c.Show();
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }));
    log->events.clear();

    // No file name this time: parec writes to its standard output, so the test can look at the
    // sound while it is still being recorded.
    QProcess rec;
    rec.setProcessEnvironment(g_pulse->environment());
    rec.start(QStringLiteral("parec"), {QStringLiteral("-d"), QStringLiteral("nullsink.monitor"), QStringLiteral("--format=s16le"),
                                        QStringLiteral("--channels=1"), QStringLiteral("--rate=22050"), QStringLiteral("--latency-msec=50"),
                                        QStringLiteral("--raw")});
    ASSERT_TRUE(rec.waitForStarted(5000));
    QTest::qWait(300);
    // Drops what was recorded before the speech began.
    rec.readAllStandardOutput();

    c.Speak(text);
    QByteArray heard;
    // Each poll adds the new bytes and counts over everything heard so far. 500 loud samples are
    // about 23 ms of sound, so the wait ends soon after the voice sets in, while most of the text
    // is still to be synthesised.
    ASSERT_TRUE(waitFor([&] {
        heard += rec.readAllStandardOutput();
        return loudIn(heard) > 500;
    }, 20000)) << "the voice reaches the sink";
    // Held here so that the stream's state can still be examined after Stop.
    const auto stream = c.player()->stream();
    ASSERT_TRUE(stream);
    EXPECT_TRUE(c.player()->usedAudio());
    EXPECT_FALSE(stream->finished()) << "heard before the synthesis is over";
    EXPECT_TRUE(c.synthesizing());
    // Less than a quarter of the whole voice has been produced, although some of it has already
    // been heard.
    EXPECT_LT(stream->pcm().written(), wholeBytes / 4);
    EXPECT_GT(words.size(), 0) << "the words come with the voice";

    // The synthesiser now waits for the device: the buffer stays full
    // while the voice plays on.
    ASSERT_TRUE(waitFor([&] { return stream->pcm().held() >= stream->pcm().limit() / 2; }));
    // Half a second more of playing must neither let the synthesis run to its end nor push the
    // buffer over its limit.
    QTest::qWait(500);
    EXPECT_FALSE(stream->finished());
    EXPECT_LE(stream->pcm().peakHeld(), nb::SpeechSynthesizer::StreamAheadBytes);
    // Two minutes at 44100 bytes a second are about 5.3 million bytes. A twentieth of that is some
    // 265,000 bytes or six seconds, so memory use does not grow with the length of the text.
    EXPECT_LE(stream->pcm().peakHeld(), wholeBytes / 20);

    c.Stop();
    // The cancelled flag and the empty buffer are expected as soon as Stop returns; the end of the
    // synthesis may take a little longer and is waited for.
    EXPECT_TRUE(stream->cancelled());
    EXPECT_EQ(stream->pcm().held(), 0) << "the samples go at once";
    ASSERT_TRUE(waitFor([&] { return !c.synthesizing(); }, 3000)) << "the synthesiser stops";
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }, 3000));
    // A cancelled stream does not count as finished, even after the synthesiser has stopped.
    EXPECT_FALSE(stream->finished());

    // And the character speaks again.
    log->events.clear();
    words.clear();
    c.Speak(QStringLiteral("Done for today."));
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }, 20000));
    EXPECT_EQ(words, QList<int>({0, 1, 2}));
    rec.terminate();
    if (!rec.waitForFinished(3000)) {
        rec.kill();
        rec.waitForFinished(3000);
    }
}

TEST_F(PulseSpeech, AVoiceThatComesSlowerThanItPlaysIsHeardToTheEnd)
{
    // A synthesiser that falls behind (a busy machine): the device runs dry
    // once it has taken the first half, and must pick the second up when it
    // comes.
    auto stream = std::make_shared<nb::SpeechStream>(nb::SpeechSynthesizer::StreamAheadBytes);
    // 22050 bytes are 11025 samples, half a second at 22050 samples a second.
    QByteArray tone(22050, '\0'); // half a second, loud
    auto* t = reinterpret_cast<int16_t*>(tone.data());
    // The sign changes every 25 samples, a square wave of 441 Hz. At 8000 every sample lies over
    // the loudness threshold of 1000, so the samples heard can be counted.
    for (int i = 0; i < tone.size() / 2; ++i)
        t[i] = int16_t((i / 25) % 2 ? 8000 : -8000);
    nb::SpeechStream::Word w;
    w.length = 4;
    stream->addWord(w);
    ASSERT_TRUE(stream->pcm().write(tone.constData(), tone.size()));
    // Written by the late thread and read by the test, hence atomic.
    std::atomic<bool> secondIn{false};
    std::thread late([&] {
        // Waits until the player has taken the whole first half, and the extra second after that
        // leaves the device with nothing to play. The check for cancellation keeps the thread from
        // looping for ever on a stream that is no longer played.
        while (stream->pcm().taken() < tone.size() && !stream->cancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        nb::SpeechStream::Word v;
        v.start = 5;
        v.length = 4;
        // The second word begins where the second half of the sound does, after 500 ms of voice;
        // the pause before it is not part of that time.
        v.timeMs = 500;
        stream->addWord(v);
        stream->pcm().write(tone.constData(), tone.size());
        stream->finishVoiced();
        secondIn = true;
    });
    nb::SpeechPlayer player;
    QList<int> words;
    QObject::connect(&player, &nb::SpeechPlayer::word, [&](const nb::SpeechStream::Word& x) { words << x.index; });
    bool finished = false;
    QObject::connect(&player, &nb::SpeechPlayer::finished, [&] { finished = true; });
    const int loud = loudWhile(tmp.filePath(QStringLiteral("late.raw")), [&] {
        player.play(stream, true);
        EXPECT_TRUE(player.usedAudio());
        EXPECT_TRUE(waitFor([&] { return finished; }, 15000));
    });
    // The thread uses stream, tone and secondIn by reference, so it must end before they go;
    // destroying a thread that was not joined would also end the program.
    late.join();
    EXPECT_TRUE(secondIn);
    EXPECT_EQ(words, QList<int>({0, 1}));
    EXPECT_GE(player.delivered(), 2 * tone.size()) << "the device took both halves";
    // Both halves hold 22050 loud samples, one alone 11025. More than 15000 therefore cannot come
    // from a single half, while some loss at the edges is allowed.
    EXPECT_GT(loud, 15000) << "both halves were heard";
}
