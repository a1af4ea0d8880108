// Speech played into a PulseAudio null sink and recorded from its monitor.
#include "AgentFixture.h"
#include "PulseServer.h"

#include "platform/agent/AgentOptions.h"

#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QProcess>

using namespace nbtest;

namespace {
PulseServer* g_pulse = nullptr;

// Records the null sink's monitor while the action runs; the loud samples.
int loudWhile(const QString& file, const std::function<void()>& action)
{
    QProcess rec;
    rec.setProcessEnvironment(g_pulse->environment());
    rec.start(QStringLiteral("parec"), {QStringLiteral("-d"), QStringLiteral("nullsink.monitor"), QStringLiteral("--format=s16le"),
                                        QStringLiteral("--channels=1"), QStringLiteral("--rate=22050"), file});
    if (!rec.waitForStarted(5000))
        return -1;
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
    for (qsizetype i = 0; i < pcm.size() / 2; ++i)
        loud += std::abs(s[i]) > 1000;
    return loud;
}
} // namespace

class PulseSpeech : public AgentTest
{
protected:
    static void SetUpTestSuite()
    {
        g_pulse = new PulseServer;
        QString error;
        if (!g_pulse->start(&error))
            FAIL() << error.toStdString();
        // Before the media layer first looks for devices.
        qputenv("PULSE_SERVER", g_pulse->serverAddress().toLocal8Bit());
    }
    static void TearDownTestSuite()
    {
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
    EXPECT_EQ(words, QList<int>({0, 1, 2, 3, 4, 5}));

    QFile f(wav);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pcm = f.readAll();
    const auto* s = reinterpret_cast<const int16_t*>(pcm.constData());
    int loud = 0;
    for (qsizetype i = 0; i < pcm.size() / 2; ++i)
        loud += std::abs(s[i]) > 1000;
    EXPECT_GT(loud, 2000) << "recorded " << pcm.size() << " bytes";
}

TEST_F(PulseSpeech, SpeechOutputOffPlaysNothing)
{
    nb::AgentOptions(optionsFile()).setSpeechOutput(false);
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
    for (bool on : {true, false}) {
        nb::AgentOptions(optionsFile()).setSoundEffects(on);
        auto& c = load();
        const int loud = loudWhile(tmp.filePath(QStringLiteral("effects.raw")), [&] {
            c.Show();
            ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }));
            QTest::qWait(300);
        });
        if (on)
            EXPECT_GT(loud, 200) << "the appearing sound";
        else
            EXPECT_EQ(loud, 0);
        agent->Characters().Unload(QStringLiteral("Genie"));
        log->events.clear();
    }
}
