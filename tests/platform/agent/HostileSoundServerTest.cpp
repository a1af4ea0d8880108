// A sound server that takes the connection and never answers: the character
// appears (with its sound), speaks and goes without the UI thread ever
// waiting for the server, and the words still come.
#include "AgentFixture.h"

#include "platform/agent/AudioServer.h"
#include "platform/agent/ListeningController.h"
#include "platform/agent/ListeningTip.h"
#include "tests/support/SilentSoundServer.h"
#include "tests/support/StallDetector.h"

#include <QElapsedTimer>
#include <cstdio>

using namespace nbtest;

namespace {

SilentSoundServer* g_server = nullptr;

class HostileSoundServer : public AgentTest
{
protected:
    static void SetUpTestSuite()
    {
        g_server = new SilentSoundServer;
        // Before the media layer first looks for devices.
        qputenv("PULSE_SERVER", g_server->address().toLocal8Bit());
    }
    static void TearDownTestSuite()
    {
        delete g_server;
        g_server = nullptr;
    }
};

TEST_F(HostileSoundServer, TheCharacterAppearsSpeaksAndGoesWithoutWaitingForIt)
{
    ASSERT_TRUE(g_server->listening());
    auto& c = load();
    QList<int> words;
    QObject::connect(&c, &nb::DesktopCharacter::wordSpoken, [&](int i) { words << i; });
    // Appearing plays the character's sound.
    c.Show();
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }, 20000));
    log->events.clear();
    QElapsedTimer spoken;
    spoken.start();
    c.Speak(QStringLiteral("Hello, you have new mail waiting."));
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }, 90000))
        << log->events.join(u',').toStdString();
    EXPECT_EQ(words, QList<int>({0, 1, 2, 3, 4, 5}));
    std::printf("the first speech took %lld ms\n", static_cast<long long>(spoken.elapsed()));
    // The probe has given up by now; the next sound and voice ask nothing
    // of the server for a while and still do not wait.
    ASSERT_TRUE(waitFor([] { return !nb::AudioServer::instance().probing(); }, 20000));
    EXPECT_FALSE(nb::AudioServer::instance().answers());
    log->events.clear();
    words.clear();
    c.Hide();
    c.Show();
    c.Speak(QStringLiteral("Still here."));
    ASSERT_TRUE(waitFor([&] { return words.size() == 2; }, 30000));
    agent->Characters().Unload(QStringLiteral("Genie"));
    QTest::qWait(200);
    stalls.check();
}

TEST_F(HostileSoundServer, ListeningNeverWaitsForItAndSaysThereIsNoMicrophone)
{
    ASSERT_TRUE(g_server->listening());
    auto& c = load();
    c.Commands().Add(QStringLiteral("CheckMail"), QStringLiteral("Check Mail"), QStringLiteral("check mail"));
    nb::ListeningController& ears = agent->listening();
    // The key goes down while the server may still be being asked, and again
    // once it is known not to answer.
    for (int press = 0; press < 2; ++press) {
        ears.startListening(c, nb::ListeningController::UntilSilence);
        ASSERT_TRUE(waitFor([&] { return ears.tip().text() == QStringLiteral("No microphone was found."); }, 20000))
            << "press " << press << ": " << ears.tip().text().toStdString();
        EXPECT_FALSE(ears.isListening());
        ears.tip().hide();
    }
    agent->Characters().Unload(QStringLiteral("Genie"));
    QTest::qWait(200);
    stalls.check();
}

} // namespace
