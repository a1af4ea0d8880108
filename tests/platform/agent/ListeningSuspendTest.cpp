// Listening through a sound server set up as a desktop session has it: the
// packaged default modules, so an idle device is suspended, and speech
// played by an ordinary player. What is said right after the key goes down
// reaches the recogniser in full.
#include "AgentFixture.h"
#include "PulseServer.h"
#include "SpokenPhrases.h"

#include "platform/agent/ListeningController.h"
#include "platform/agent/ListeningKey.h"
#include "platform/agent/ListeningTip.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace nbtest;

namespace {
PulseServer* g_pulse = nullptr;

QByteArray pactl(const QStringList& args)
{
    QProcess p;
    p.setProcessEnvironment(g_pulse->environment());
    p.start(QStringLiteral("pactl"), args);
    if (!p.waitForFinished(5000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

// Whether the microphone's source is suspended, as it is after a while
// with nobody recording.
bool micSuspended()
{
    for (const QByteArray& line : pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")}).split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() > 1 && f[1] == "mic")
            return f.last() == "SUSPENDED";
    }
    return false;
}

} // namespace

class SuspendingServerListening : public AgentTest
{
protected:
    static void SetUpTestSuite()
    {
        g_pulse = new PulseServer(PulseServer::AsUsersHave);
        QString error;
        if (!g_pulse->start(&error) || !g_pulse->addMicrophone(&error))
            FAIL() << error.toStdString();
        // The packaged module waits 5 s; a second keeps the test short.
        pactl({QStringLiteral("unload-module"), QStringLiteral("module-suspend-on-idle")});
        pactl({QStringLiteral("load-module"), QStringLiteral("module-suspend-on-idle"), QStringLiteral("timeout=1")});
        qputenv("PULSE_SERVER", g_pulse->serverAddress().toLocal8Bit());
    }
    static void TearDownTestSuite()
    {
        delete g_pulse;
        g_pulse = nullptr;
    }

    nb::ListeningController& ears() { return agent->listening(); }

    // Waits for the device to be suspended, presses the real key, plays the
    // speech with paplay the given time later, releases the key after it
    // and returns the verdict.
    QString sayAfterKey(const std::vector<int16_t>& speech, int afterMs)
    {
        EXPECT_TRUE(waitFor(micSuspended, 15000)) << "the idle microphone was not suspended";
        const QString file = tmp.filePath(QStringLiteral("speech.raw"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes(speech));
        f.close();
        QString verdict;
        bool done = false;
        auto conn = QObject::connect(&ears(), &nb::ListeningController::utteranceDone, [&](const QString& v) {
            verdict = v;
            done = true;
        });
        EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("Scroll_Lock")}), 0);
        QTest::qWait(afterMs);
        QProcess play;
        play.setProcessEnvironment(g_pulse->environment());
        play.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("nullsink"), QStringLiteral("--raw"),
                                               QStringLiteral("--format=s16le"), QStringLiteral("--rate=16000"),
                                               QStringLiteral("--channels=1"), file});
        EXPECT_TRUE(waitFor([&] { return play.state() == QProcess::NotRunning; }, 15000));
        EXPECT_EQ(play.exitCode(), 0) << play.readAllStandardError().toStdString();
        QTest::qWait(300);
        EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("Scroll_Lock")}), 0);
        EXPECT_TRUE(waitFor([&] { return done; }, 15000)) << "no verdict; tip: " << ears().tip().text().toStdString();
        QObject::disconnect(conn);
        return verdict;
    }
};

TEST_F(SuspendingServerListening, ACommandSaidRightAfterTheKeyGoesDownIsHeardInFull)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    quiet();
    auto& c = load();
    for (const auto& cmd : kCommands)
        c.Commands().Add(QString::fromLatin1(cmd[0]), QString::fromLatin1(cmd[0]), QString::fromLatin1(cmd[1]));
    c.Show();
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }));
    ASSERT_TRUE(ears().key().isGrabbed()) << ears().keyProblem().toStdString();
    log->events.clear();
    // The device wakes up with the recording: what is said meanwhile is
    // still heard. Without its start, "setup nimbrelle" was taken for "end
    // nimbrelle".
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
    for (const Voice& v : testVoices().mid(0, 3)) {
        const QString heard = sayAfterKey(withoutLeadingPause(speak(QStringLiteral("setup nimbrelle"), v)), 50);
        EXPECT_NE(heard, QStringLiteral("end nimbrelle")) << v.name;
        EXPECT_FALSE(log->events.contains(QStringLiteral("Command End voice=end nimbrelle")));
        log->events.clear();
    }
}

TEST_F(SuspendingServerListening, WithOnlyTheMonitorOfAnOutputThereIsNoMicrophoneUntilOneComes)
{
    quiet();
    auto& c = load();
    c.Commands().Add(QStringLiteral("CheckMail"), QStringLiteral("CheckMail"), QStringLiteral("check mail"));
    c.Show();
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }));
    // The microphone goes: what is left as the default source only hears
    // what the computer plays.
    const QByteArray module = pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")});
    QByteArray remap;
    for (const QByteArray& line : module.split('\n'))
        if (line.contains("module-remap-source"))
            remap = line.split('\t').first();
    ASSERT_FALSE(remap.isEmpty());
    pactl({QStringLiteral("unload-module"), QString::fromLatin1(remap)});
    ears().startListening(c, nb::ListeningController::WhileKeyHeld);
    EXPECT_TRUE(waitFor([&] { return ears().tip().text() == QStringLiteral("No microphone was found."); }, 5000))
        << ears().tip().text().toStdString();
    EXPECT_TRUE(waitFor([&] { return !ears().isListening(); }, 5000));
    ears().stopListening();
    // One comes back: it is heard from again.
    QString error;
    ASSERT_TRUE(g_pulse->addMicrophone(&error)) << error.toStdString();
    // Asked again until the news of it has come.
    ASSERT_TRUE(waitFor([&] {
        ears().startListening(c, nb::ListeningController::WhileKeyHeld);
        return ears().isListening();
    }, 10000)) << ears().tip().text().toStdString();
    EXPECT_TRUE(waitFor([&] { return ears().isHearing(); }, 10000)) << ears().tip().text().toStdString();
    ears().stopListening();
}
