// Listening where it cannot happen: no audio server (so no microphone), no
// speech model, no global keys. The user is told why; nothing waits.
#include "AgentFixture.h"

#include "platform/agent/AgentOptions.h"
#include "platform/agent/ListeningController.h"
#include "platform/agent/ListeningKey.h"
#include "platform/agent/ListeningTip.h"
#include "platform/agent/PocketSphinxRecognizer.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>
#include <QElapsedTimer>
#include <QMenu>

using namespace nbtest;

// Drives the listening controller into cases where a listen cannot succeed, and checks that the
// tip gives the reason and that control returns promptly. Some tests use the agent's own
// controller with a loaded character, while one builds a second controller whose recogniser looks
// in an empty directory. The engine test supplies a recogniser whose finish() blocks on flags
// shared with the test, so the controller can be deleted in the middle of a judgement. The
// remaining tests check static functions against tables and need no character.
class SilentListening : public AgentTest
{
protected:
    // Waiting for the idle event before clearing the log keeps the events of appearing out of what
    // a test checks later. The wait is an EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    nb::DesktopCharacter& shown()
    {
        quiet();
        auto& c = load();
        c.Commands().Add(QStringLiteral("CheckMail"), QStringLiteral("Check Mail"), QStringLiteral("check mail"));
        c.Show();
        EXPECT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }));
        log->events.clear();
        return c;
    }
};

TEST_F(SilentListening, NoMicrophoneIsSaidAtOnceBothFromTheKeyAndTheMenu)
{
    auto& c = shown();
    QElapsedTimer t;
    t.start();
    agent->listening().startListening(c, nb::ListeningController::WhileKeyHeld);
    // Checked straight after the call, with no waitFor: the refusal has to be complete when
    // startListening returns.
    EXPECT_FALSE(agent->listening().isListening());
    EXPECT_EQ(agent->listening().tip().text(), QStringLiteral("No microphone was found."));
    agent->listening().tip().hide();

    std::unique_ptr<QMenu> menu(c.createMenu());
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Listen"))
            a->trigger();
    EXPECT_FALSE(agent->listening().isListening());
    EXPECT_EQ(agent->listening().tip().text(), QStringLiteral("No microphone was found."));
    agent->listening().stopListening(); // a key released now does nothing
    EXPECT_LT(t.elapsed(), 5000) << "nothing waits for a device";
    // Runs the event loop for a moment, so the empty log also rules out a command event that was
    // queued and came late.
    QTest::qWait(200);
    EXPECT_TRUE(log->events.isEmpty());
}

TEST_F(SilentListening, WithoutAGlobalKeyTheKeySaysWhyAndTheMenuRemains)
{
    // Offscreen, as on Wayland: no X server to grab a key from.
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    auto& c = shown();
    EXPECT_FALSE(agent->listening().key().isGrabbed());
    EXPECT_EQ(agent->listening().keyProblem(),
              QStringLiteral("This desktop gives programs no global keys: use Listen on the character's menu."));
    std::unique_ptr<QMenu> menu(c.createMenu());
    QStringList items;
    for (QAction* a : menu->actions())
        items << a->text();
    EXPECT_TRUE(items.contains(QStringLiteral("Listen"))) << items.join(u',').toStdString();
}

TEST_F(SilentListening, WithoutTheSpeechModelTheTipSaysSo)
{
    QTemporaryDir noModel;
    nb::AgentOptions options(optionsFile());
    // The factory holds noModel by reference, so the directory is declared first and outlives the
    // controller.
    nb::ListeningController ears(options, [&] { return std::make_unique<nb::PocketSphinxRecognizer>(noModel.path()); });
    quiet();
    auto& c = load();
    ears.attach(c);
    // The engine is started once the commands are known.
    c.Commands().Add(QStringLiteral("CheckMail"), QStringLiteral("Check Mail"), QStringLiteral("check mail"));
    c.Show();
    // Every poll starts a listen again, so whatever an earlier attempt showed does not matter once
    // one brings the message.
    ASSERT_TRUE(waitFor([&] {
        ears.startListening(c, nb::ListeningController::WhileKeyHeld);
        return ears.tip().text().startsWith(QStringLiteral("The speech model is not installed"));
    }));
    EXPECT_FALSE(ears.isListening());
}

namespace {
// An engine that takes as long as its test says to judge an utterance.
struct SlowEngine
{
    // Atomic because the recogniser's thread and the test's thread both touch them: finish() sets
    // judging, the test sets mayAnswer, the destructor sets gone.
    std::atomic<bool> judging{false}, mayAnswer{false}, gone{false};
};

class SlowRecognizer : public nb::SpeechRecognizer
{
public:
    explicit SlowRecognizer(std::shared_ptr<SlowEngine> engine) : m_engine(std::move(engine)) {}
    ~SlowRecognizer() override { m_engine->gone = true; }
    bool setPhrases(const QStringList&, QStringList*, QString*) override { return true; }
    void begin() override {}
    void feed(const int16_t*, int) override {}
    QString finish() override
    {
        m_engine->judging = true;
        // If the test stops before setting mayAnswer, the thread still gets out after 60 seconds.
        const QDeadlineTimer limit(60000);
        while (!m_engine->mayAnswer && !limit.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return {};
    }

private:
    std::shared_ptr<SlowEngine> m_engine;
};
} // namespace

TEST(ListeningEngine, GoingAwayDuringALongJudgementNeverHoldsTheUIThread)
{
    // Loading the model or judging a long utterance takes the recogniser's
    // thread a while; the character going (or the program ending) meanwhile
    // must not wait for it, and the engine still goes once it is done.
    nbtest::StallDetector stalls;
    QTemporaryDir dir;
    nb::AgentOptions options(dir.filePath(QStringLiteral("agent.conf")));
    const auto engine = std::make_shared<SlowEngine>();
    auto* ears = new nb::ListeningController(options, [engine] { return std::make_unique<SlowRecognizer>(engine); });
    nb::RecognitionWorker* worker = &ears->worker();
    // With the worker as context the calls run in its thread, so the blocking finish() does not
    // hold up the test.
    QMetaObject::invokeMethod(worker, [worker] {
        worker->setPhrases({QStringLiteral("check mail")});
        worker->begin(1);
        worker->finish(1);
    });
    // Makes sure the delete falls inside finish(), not before it.
    ASSERT_TRUE(nbtest::waitFor([&] { return engine->judging.load(); }, 20000));
    delete ears;
    // mayAnswer is still false here, so a destructor that waited for the judgement would show up
    // as a stall.
    stalls.check();
    engine->mayAnswer = true;
    // The test's own shared pointer keeps the flags alive after the recogniser has gone.
    EXPECT_TRUE(nbtest::waitFor([&] { return engine->gone.load(); }, 20000));
}

TEST(ListeningWords, VoiceTextsBecomeThePhrasesTheEngineHears)
{
    const struct
    {
        const char* voice;
        const char* phrase;
    } cases[] = {
        {"check mail", "check mail"},
        {"Check Mail!", "check mail"},
        {"  Setup   Nimbrelle ", "setup nimbrelle"},
        {"launch mail-program", "launch mail program"},
        {"what's new", "what's new"},
        {"", ""},
        {"?!", ""},
    };
    for (const auto& k : cases)
        EXPECT_EQ(nb::ListeningController::phraseOf(QString::fromLatin1(k.voice)), QString::fromLatin1(k.phrase)) << k.voice;
}

TEST(ListeningWords, OnlyEnglishCharactersCanListen)
{
    // The accepted numbers all leave 9 when divided by 1024, as in 2057 = 2 * 1024 + 9; the
    // refused ones leave 25, 7, 12 and 0.
    const struct
    {
        int32_t language;
        bool listens;
    } cases[] = {{1033, true}, {2057, true}, {3081, true}, {1049, false}, {1031, false}, {1036, false}, {0, false}};
    for (const auto& k : cases)
        EXPECT_EQ(nb::ListeningController::canListenIn(k.language), k.listens) << k.language;
}
