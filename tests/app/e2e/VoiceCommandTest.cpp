// The program hears its command: the whole program with the real character
// component on a private X display, a private PulseAudio daemon whose null
// sink's monitor is the microphone, and a real POP3 server. Holding the
// listening key and saying "check mail" makes the program check and find
// the waiting message; the exit's phrase only asks, and speech near it never
// ends the program.
#include "app/character/ProgramCharacter.h"
#include "app/program/Program.h"
#include "app/program/ProgramExit.h"
#include "app/settings/ProgramSettings.h"
#include "platform/agent/DesktopAgent.h"
#include "platform/agent/ListeningController.h"
#include "platform/agent/ListeningTip.h"
#include "platform/tray/NotificationArea.h"
#include "tests/platform/agent/PulseServer.h"
#include "tests/platform/agent/SpokenPhrases.h"
#include "tests/support/DovecotServer.h"
#include "tests/support/StallDetector.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <gtest/gtest.h>

namespace {

// Changes the environment of the whole process, so both the program code run inside the test and
// child processes that inherit it see the value. Set each variable before the code that reads it
// runs.
void setEnv(const char* name, const QString& value)
{
    qputenv(name, value.toLocal8Bit());
}

// Takes every icon call: this test is about the character, not the tray.
class AnyArea : public nb::NotificationArea
{
public:
    bool Shell_NotifyIcon(uint32_t, const nb::NotifyIconData&) override { return true; }
};

bool xdotool(const char* action)
{
    const nbtest::ExcusedWait own;
    return QProcess::execute(QStringLiteral("xdotool"), {QString::fromLatin1(action), QStringLiteral("Scroll_Lock")}) == 0;
}

} // namespace

class VoiceCommand : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through with-xvfb.sh";
        setEnv("HOME", home.path());
        setEnv("XDG_CONFIG_HOME", home.path() + QStringLiteral("/.config"));
        setEnv("XDG_DATA_HOME", home.path() + QStringLiteral("/.local/share"));
        setEnv("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=") + home.path() + QStringLiteral("/no-bus"));

        QString error;
        ASSERT_TRUE(pulse.start(&error) && pulse.addMicrophone(&error)) << error.toStdString();
        setEnv("PULSE_SERVER", pulse.serverAddress());

        pop.addUser(QStringLiteral("ann"), QStringLiteral("ann-pw"));
        pop.addMessage(QStringLiteral("ann"), "From: bea@example.org\r\nTo: ann@example.org\r\nSubject: Lunch\r\n"
                                              "Date: Mon, 21 Dec 2026 09:15:00 +0000\r\n\r\nAt noon.\r\n");
        ASSERT_TRUE(pop.start()) << pop.errorText().toStdString();
        setEnv("SSL_CERT_FILE", pop.certificatePath());
        ASSERT_TRUE(ProgramSettings::WriteSetting(QStringLiteral("ServerList"), QStringLiteral("Server1"),
                                         QStringLiteral("Home|%1|ann|ann-pw|1").arg(pop.hostAndPort())));
        for (const auto& [key, value] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"CheckOnStartup", "0"}, {"SmartCheck", "0"}, {"AlwaysShow", "1"}, {"AutoTell", "0"}})
            ASSERT_TRUE(ProgramSettings::WriteSetting(QStringLiteral("Setup"), QString::fromLatin1(key), QString::fromLatin1(value)));
        {
            // The character's greeting stays in the balloon: quicker.
            QSettings agentOptions(home.path() + QStringLiteral("/.config/Nimbrelle/agent.conf"), QSettings::IniFormat);
            agentOptions.setValue(QStringLiteral("Output/Speech"), false);
        }

        Program::Options o;
        o.area = &area;
        o.showSplash = [] {};
        o.showHelp = [] {};
        o.instanceFolder = home.path() + QStringLiteral("/instance");
        program = std::make_unique<Program>(o);
        program->Exit().EndProcess = [this] { ++ended; };
        ASSERT_TRUE(program->Main());
        ASSERT_EQ(program->State.NewMessages.Count(), 0) << "no check at start-up";

        auto* agent = dynamic_cast<nb::DesktopAgent*>(program->Forms.Agent());
        ASSERT_NE(agent, nullptr) << "the real character component";
        ears = &agent->listening();
        ASSERT_TRUE(ears->keyProblem().isEmpty()) << ears->keyProblem().toStdString();
    }
    void TearDown() override
    {
        if (program)
            program->State.Exiting = true;
    }

    // Holds the listening key, says the text and lets go; returns the
    // voice text heard (empty: none) once it is decided. With afterMs, the
    // first word starts that long after the key goes down (no pause before
    // it, no waiting for the tip).
    QString sayWithKey(const QString& text, const nbtest::Voice& voice, int afterMs = -1)
    {
        const QString said = home.filePath(QStringLiteral("said.raw"));
        {
            const nbtest::ExcusedWait own; // the test synthesises what is said
            std::vector<int16_t> pcm = nbtest::speak(text, voice);
            if (afterMs >= 0)
                pcm.erase(pcm.begin(), std::find_if(pcm.begin(), pcm.end(), [](int16_t s) { return std::abs(s) > 300; }));
            QFile f(said);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(nbtest::bytes(pcm));
        }
        QString verdict;
        bool done = false;
        auto conn = QObject::connect(ears, &nb::ListeningController::utteranceDone, [&](const QString& v) {
            verdict = v;
            done = true;
        });
        EXPECT_TRUE(xdotool("keydown"));
        if (afterMs >= 0)
            QTest::qWait(afterMs);
        else
            EXPECT_TRUE(QTest::qWaitFor([&] { return ears->isListening(); }, 5000)) << ears->tip().text().toStdString();
        QProcess play;
        play.setProcessEnvironment(pulse.environment());
        play.start(QStringLiteral("pacat"), {QStringLiteral("-d"), QStringLiteral("nullsink"), QStringLiteral("--format=s16le"),
                                              QStringLiteral("--rate=16000"), QStringLiteral("--channels=1"),
                                              QStringLiteral("--latency-msec=20"), said});
        EXPECT_TRUE(QTest::qWaitFor([&] { return play.state() == QProcess::NotRunning; }, 15000));
        QTest::qWait(150);
        EXPECT_TRUE(xdotool("keyup"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 15000)) << "no verdict; tip: " << ears->tip().text().toStdString();
        QObject::disconnect(conn);
        return verdict;
    }

    QTemporaryDir home;
    nbtest::PulseServer pulse;
    nbtest::DovecotServer pop;
    AnyArea area;
    std::unique_ptr<Program> program;
    int ended = 0;
    nb::ListeningController* ears = nullptr;
    // From start-up to the end of each scenario.
    nbtest::StallDetector stalls;
};

TEST_F(VoiceCommand, SayingCheckMailMakesTheProgramCheckItsMail)
{
    sayWithKey(QStringLiteral("check mail"), nbtest::testVoices().at(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return program->State.NewMessages.Count() == 1; }, 30000))
        << "tip: " << ears->tip().text().toStdString();
    EXPECT_EQ(ended, 0);
}

TEST_F(VoiceCommand, EndNimbrelleOnlyAsksAndSaidAgainEndsTheProgram)
{
    ASSERT_EQ(sayWithKey(QStringLiteral("end nimbrelle"), nbtest::testVoices().at(0)), QStringLiteral("end nimbrelle"));
    QTest::qWait(500);
    EXPECT_FALSE(program->State.Exiting);
    EXPECT_EQ(ended, 0);
    ASSERT_EQ(sayWithKey(QStringLiteral("end nimbrelle"), nbtest::testVoices().at(0)), QStringLiteral("end nimbrelle"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended == 1; }, 30000));
}

TEST_F(VoiceCommand, SpeechNearTheExitsPhraseNeverEndsTheProgram)
{
    for (const nbtest::Voice& v : nbtest::testVoices().mid(0, 2))
        for (const char* said : {"end the meeting", "end of story", "and nimble"}) {
            sayWithKey(QString::fromLatin1(said), v);
            QTest::qWait(300);
            EXPECT_FALSE(program->State.Exiting) << said << " (" << v.name << ")";
            EXPECT_EQ(ended, 0) << said << " (" << v.name << ")";
            // A question asked goes unanswered: the program stays.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !program->Character().isAskingToExit(); },
                                        ProgramCharacter::kExitQuestionMs * 2));
            EXPECT_FALSE(program->State.Exiting) << said << " (" << v.name << ")";
        }
}

TEST_F(VoiceCommand, SetupSaidRightAfterTheKeyOpensTheSettingsAndNeverEndsTheProgram)
{
    // The first words after start-up, as the first thing said: the start of
    // "setup nimbrelle" lost made it "end nimbrelle".
    for (const int afterMs : {400, 200, 50}) {
        EXPECT_EQ(sayWithKey(QStringLiteral("setup nimbrelle"), nbtest::testVoices().at(0), afterMs), QStringLiteral("setup nimbrelle"))
            << afterMs << " ms after the key";
        QTest::qWait(300);
        EXPECT_FALSE(program->State.Exiting) << afterMs << " ms after the key";
        ASSERT_EQ(ended, 0) << afterMs << " ms after the key";
    }
}
