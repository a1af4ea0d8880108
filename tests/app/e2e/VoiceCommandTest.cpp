// The program hears its command: the whole program with the real character
// component on a private X display, a private PulseAudio daemon whose null
// sink's monitor is the microphone, and a real POP3 server. Holding the
// listening key and saying "check mail" makes the program check and find
// the waiting message.
#include "app/program/Program.h"
#include "app/program/ProgramExit.h"
#include "app/settings/ProgramSettings.h"
#include "platform/agent/DesktopAgent.h"
#include "platform/agent/ListeningController.h"
#include "platform/agent/ListeningTip.h"
#include "platform/tray/NotificationArea.h"
#include "tests/support/StallDetector.h"
#include "tests/platform/agent/PulseServer.h"
#include "tests/platform/agent/SpokenPhrases.h"
#include "tests/support/DovecotServer.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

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

TEST(VoiceCommand, SayingCheckMailMakesTheProgramCheckItsMail)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through with-xvfb.sh";
    QTemporaryDir home;
    setEnv("HOME", home.path());
    setEnv("XDG_CONFIG_HOME", home.path() + QStringLiteral("/.config"));
    setEnv("XDG_DATA_HOME", home.path() + QStringLiteral("/.local/share"));
    setEnv("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=") + home.path() + QStringLiteral("/no-bus"));

    nbtest::PulseServer pulse;
    QString error;
    ASSERT_TRUE(pulse.start(&error) && pulse.addMicrophone(&error)) << error.toStdString();
    setEnv("PULSE_SERVER", pulse.serverAddress());

    nbtest::DovecotServer pop;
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

    // From start-up to the end of the spoken command's check.
    nbtest::StallDetector stalls;
    AnyArea area;
    Program::Options o;
    o.area = &area;
    o.showSplash = [] {};
    o.showHelp = [] {};
    o.instanceFolder = home.path() + QStringLiteral("/instance");
    Program program(o);
    int ended = 0;
    program.Exit().EndProcess = [&] { ++ended; };
    ASSERT_TRUE(program.Main());
    ProgramState& state = program.State;
    ASSERT_EQ(state.NewMessages.Count(), 0) << "no check at start-up";

    auto* agent = dynamic_cast<nb::DesktopAgent*>(program.Forms.Agent());
    ASSERT_NE(agent, nullptr) << "the real character component";
    nb::ListeningController& ears = agent->listening();
    ASSERT_TRUE(ears.keyProblem().isEmpty()) << ears.keyProblem().toStdString();

    const QString said = home.filePath(QStringLiteral("check-mail.raw"));
    {
        const nbtest::ExcusedWait own; // the test synthesises what is said
        QFile f(said);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(nbtest::bytes(nbtest::speak(QStringLiteral("check mail"), nbtest::testVoices().at(1))));
    }
    ASSERT_TRUE(xdotool("keydown"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ears.isListening(); }, 5000)) << ears.tip().text().toStdString();
    QProcess play;
    play.setProcessEnvironment(pulse.environment());
    play.start(QStringLiteral("pacat"), {QStringLiteral("-d"), QStringLiteral("nullsink"), QStringLiteral("--format=s16le"),
                                          QStringLiteral("--rate=16000"), QStringLiteral("--channels=1"), said});
    ASSERT_TRUE(QTest::qWaitFor([&] { return play.state() == QProcess::NotRunning; }, 15000));
    QTest::qWait(150);
    ASSERT_TRUE(xdotool("keyup"));

    EXPECT_TRUE(QTest::qWaitFor([&] { return state.NewMessages.Count() == 1; }, 30000))
        << "tip: " << ears.tip().text().toStdString();
    EXPECT_EQ(ended, 0);
    stalls.check();
    state.Exiting = true;
}
