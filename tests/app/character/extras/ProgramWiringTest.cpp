// The whole program: the tray menu, the character's commands, the settings
// window's timers and button reach the quote windows, silly mode, the speak
// dialog and the set-up; the exit unloads them.
#include "app/character/ProgramCharacter.h"
#include "app/character/AnimationSetupWindow.h"
#include "app/character/LastQuoteWindow.h"
#include "app/character/QuoteListWindow.h"
#include "app/program/ProgramExit.h"
#include "app/tray/TrayWindow.h"
#include "app/windows/SettingsWindow.h"
#include "tests/app/character/ProgramFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

class ProgramWiring : public ProgramFixture {
protected:
    void SetUp() override
    {
        // Start-up makes calls of its own. They are allowed to finish and are then cleared, so
        // each test sees only what it caused.
        ASSERT_TRUE(start());
        settle();
        agentLog.clear();
    }
    ProgramState& state() { return program().State; }
    // Finds a window by object name and type among the top-level widgets. Hidden windows are found
    // too, so a test must check isVisible() separately.
    template <typename W>
    W* window(const char* name) const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name))
                if (auto* f = qobject_cast<W*>(w))
                    return f;
        return nullptr;
    }
};

TEST_F(ProgramWiring, QuoteTimerSpeaksFromTheSampleBesideTheProgram)
{
    // The sample quotes.txt lies beside the program in the build tree.
    ASSERT_GE(state().QuoteIndex.size(), 21);
    // Counted equal to target means the quote is due, so a single tick speaks; with a higher
    // target it would only count.
    state().QuoteMinutesCounted = 0;
    state().QuoteTargetMinutes = 0;
    // Emitting the signal by hand spares the wait for the real interval.
    emit program().Forms.Settings()->quoteTimer->timeout({});
    EXPECT_GE(state().LastQuoteLine, 1);
    ASSERT_EQ(agentLog.filter(QStringLiteral("Speak ")).size(), 1);
    // "Speak " takes 6 characters, so more than 10 means at least 5 characters of quote text, not
    // an empty speech.
    EXPECT_GT(agentLog.filter(QStringLiteral("Speak ")).first().size(), 10);

    // Now the tray's "Show Last Quote" and the character's "LastQuote" show it.
    program().Forms.Tray()->onLastQuoteActionClicked();
    LastQuoteWindow* last = window<LastQuoteWindow>("LastQuoteWindow");
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->isVisible());
    EXPECT_EQ(QStringLiteral("Speak ") + last->quoteView->toPlainText(), agentLog.filter(QStringLiteral("Speak ")).first());
}

TEST_F(ProgramWiring, CommandAndTrayOpenTheQuoteListAndTheExitStoresPositions)
{
    nb::AgentUserInput in;
    in.Name = QStringLiteral("AllQuotes");
    emit agent()->Command(in);
    QuoteListWindow* list = window<QuoteListWindow>("QuoteListWindow");
    ASSERT_NE(list, nullptr);
    EXPECT_GE(list->quoteList->count(), 20);
    program().Exit().ExitProgram();
    EXPECT_EQ(ended, 1);
    EXPECT_NE(stored(QStringLiteral("QuoteListLeft")), QStringLiteral("<absent>"));
    // The test never opens the last-quote window itself. It loads together with the quote list, so
    // the exit has its position to store as well.
    EXPECT_NE(stored(QStringLiteral("LastQuoteTop")), QStringLiteral("<absent>"));
}

TEST_F(ProgramWiring, SillyModeFromTheTrayAndItsTimer)
{
    TrayWindow* tray = program().Forms.Tray();
    SettingsWindow* main = program().Forms.Settings();
    tray->sillyModeAction->trigger();
    EXPECT_TRUE(tray->sillyModeAction->isChecked());
    EXPECT_TRUE(main->sillyTimer->isActive());
    EXPECT_TRUE(agentLog.contains(QStringLiteral("Show")));
    agentLog.clear();
    emit main->sillyTimer->timeout({});
    // The character is already visible from switching the mode on, so the tick starts with a stop.
    // value(0) gives an empty string for an empty log, which fails the check without an index
    // error.
    EXPECT_EQ(agentLog.value(0), QStringLiteral("Stop"));
    settle();
    tray->sillyModeAction->trigger();
    EXPECT_FALSE(tray->sillyModeAction->isChecked());
    EXPECT_FALSE(main->sillyTimer->isActive());
    EXPECT_TRUE(agentLog.contains(QStringLiteral("Hide")));
}

TEST_F(ProgramWiring, SetupButtonOpensTheAnimationSetUpModally)
{
    // The window is modal, so the button's click() below returns only after it closes. The checks
    // are queued beforehand and run inside the window's own event loop.
    QTimer::singleShot(0, [this] {
        AnimationSetupWindow* w = window<AnimationSetupWindow>("AnimationSetupWindow");
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isModal());
        // Defaults fills the slots so that Apply passes its check and unloads the window. Without
        // that unload the outer click would not return.
        w->defaultsButton->click();
        w->applyButton->click();
    });
    program().Forms.Settings()->characterSetupButton->click();
    EXPECT_EQ(stored(QStringLiteral("Anim2")), QStringLiteral("Read"));
    EXPECT_EQ(state().RoleAnimations[6], QStringLiteral("RestPose"));
}

TEST_F(ProgramWiring, DefaultCharacterChangeRefillsTheSetUpHidden)
{
    store(QStringLiteral("Anim0"), QStringLiteral("Idle1_1"));
    emit agent()->DefaultCharacterChange(QStringLiteral("{x}"));
    AnimationSetupWindow* w = window<AnimationSetupWindow>("AnimationSetupWindow");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    // "Idle1_1" was stored and is in the list, yet the box shows the default: after a change of
    // character the defaults win over the stored choices.
    EXPECT_EQ(w->roleBoxes[0]->currentText(), QStringLiteral("Wave"));
}

} // namespace
