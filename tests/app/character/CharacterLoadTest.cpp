/*
 * Checks how a character is loaded, replaced, moved to its saved place and given up when a step
 * fails. The tests set up the recording control through prepareAgent or agentMissing, load through
 * the settings window and LoadAgentCharacter(), then compare the program state with the control's
 * log and fields. The control is made on the way, so its settings have to be in place before
 * load() is called.
 */
#include "tests/app/character/ProgramFixture.h"

#include "app/character/ProgramCharacter.h"
#include "app/tray/TrayWindow.h"
#include "app/windows/SettingsWindow.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace {

class CharacterLoad : public ProgramFixture
{
protected:
    // Both steps are needed in this order: the window brings the control into being, and the
    // second call loads the character into it.
    void load()
    {
        program().Forms.Settings();
        program().Character().LoadAgentCharacter();
    }
    ProgramState& state() { return program().State; }
};

TEST_F(CharacterLoad, LoadsTheDefaultCharacterWithItsSixCommands)
{
    load();
    ASSERT_TRUE(state().CharacterLoaded);
    ASSERT_NE(genie(), nullptr);
    // The control adds a file name to this entry when one is given, so the exact text also shows
    // that the character was asked for without a file.
    EXPECT_EQ(agent()->log.first(), "Load Genie");
    EXPECT_EQ(state().Character, genie());
    // The recording character starts with language 0, so this value can only have been set by the
    // program.
    EXPECT_EQ(genie()->LanguageID(), 1033);
    EXPECT_EQ(state().CharacterWidth, 128);
    EXPECT_EQ(state().CharacterHeight, 128);

    struct Expected
    {
        const char *name, *caption, *voiceCaption, *voice;
    };
    // The order counts, since entries are compared by index with the order in which they were
    // added. Add() takes no voice caption, so that column is filled only if the program sets it
    // afterwards; for Setup and End it differs from the caption.
    const Expected expected[] = {
        {"CheckMail", "Check Mail", "Check Mail", "check mail"},
        {"LastQuote", "Last Quote", "Last Quote", "last quote"},
        {"AllQuotes", "Show All Quotes", "Show All Quotes", "show all quotes"},
        {"Launch", "Launch MailProgram", "Launch MailProgram", "launch mail program"},
        {"Setup", "Setup", "Setup Nimbrelle", "setup nimbrelle"},
        {"End", "Exit", "End Nimbrelle", "end nimbrelle"},
    };
    const auto& list = genie()->commands.list;
    // Has to stop the test on a mismatch, because the loop below indexes six entries.
    ASSERT_EQ(list.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(list[i]->name, expected[i].name);
        EXPECT_EQ(list[i]->caption, expected[i].caption);
        EXPECT_EQ(list[i]->voiceCaption, expected[i].voiceCaption);
        EXPECT_EQ(list[i]->voice, expected[i].voice);
        EXPECT_TRUE(list[i]->enabled && list[i]->visible);
    }
    EXPECT_EQ(program().Forms.Settings()->characterNameLabel->text(), "MERLO");
    EXPECT_FALSE(genie()->visible) << "loading does not show the character";
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(CharacterLoad, AnimationNamesFramedByEmptyElements)
{
    prepareAgent = [](RecordingAgent& a) { a.animations = {"Wave", "Read"}; };
    load();
    EXPECT_EQ(state().CharacterAnimations, (QStringList{"", "Wave", "Read", ""}));
}

// The frame does not depend on the names: none still gives 0 + 2 = 2 elements, so code that reads
// the list can count on both ends being there.
TEST_F(CharacterLoad, NoAnimationsLeaveTwoEmptyElements)
{
    prepareAgent = [](RecordingAgent& a) { a.animations = {}; };
    load();
    EXPECT_EQ(state().CharacterAnimations, (QStringList{"", ""}));
}

TEST_F(CharacterLoad, EndsSillyMode)
{
    SettingsWindow* main = program().Forms.Settings();
    TrayWindow* tray = program().Forms.Tray();
    tray->sillyModeAction->setChecked(true);
    main->sillyTimer->start();
    program().Character().LoadAgentCharacter();
    EXPECT_FALSE(tray->sillyModeAction->isChecked());
    EXPECT_FALSE(main->sillyTimer->isActive());
}

// Unload has to come first. The control throws CharacterIDInUse when an id is loaded twice, which
// would lead to the failure messages instead of an empty box list.
TEST_F(CharacterLoad, SecondLoadUnloadsTheFirstCharacter)
{
    load();
    agent()->log.clear();
    program().Character().LoadAgentCharacter();
    ASSERT_GE(agent()->log.size(), 2);
    EXPECT_EQ(agent()->log[0], "Unload Genie");
    EXPECT_EQ(agent()->log[1], "Load Genie");
    EXPECT_TRUE(state().CharacterLoaded);
    EXPECT_EQ(state().Character, genie());
    EXPECT_EQ(boxes.count(), 0);
}

// One way for loading to fail. The four flags set up the control, and loadedAtFailure says whether
// the character had got far enough to need unloading.
struct FailureCase
{
    const char* what;
    bool missingControl, notInstalled, refuseLanguage, refuseCommands;
    bool loadedAtFailure; // past the step that sets the loaded flag
};

class CharacterLoadFailure : public CharacterLoad, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(CharacterLoadFailure, ShowsTheMessagesAndHelpThenExits)
{
    const FailureCase& c = GetParam();
    agentMissing = c.missingControl;
    // Captures the case by value, so the stored function does not depend on the reference above.
    prepareAgent = [c](RecordingAgent& a) {
        a.installed = !c.notInstalled;
        a.refuseLanguage = c.refuseLanguage;
        a.refuseCommands = c.refuseCommands;
    };
    load();
    ASSERT_EQ(boxes.count(), 2) << c.what;
    EXPECT_EQ(boxes.boxes()[0].prompt, "It seems MS-Agent is not installed on this system!");
    EXPECT_EQ(boxes.boxes()[0].icon(), nb::MsgBox::Exclamation);
    EXPECT_EQ(boxes.boxes()[0].title, "Nimbrelle");
    EXPECT_EQ(boxes.boxes()[1].prompt, "The program will now exit!");
    EXPECT_EQ(boxes.boxes()[1].icon(), nb::MsgBox::Information);
    EXPECT_EQ(boxes.boxes()[1].title, "Nimbrelle");
    EXPECT_EQ(helpShown, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(state().Exiting);
    // With the control missing there is no log to ask, as agent() is null. Otherwise Unload must
    // appear only for the refused command, which fails after the character has been loaded.
    if (agent()) {
        EXPECT_EQ(agent()->log.contains("Unload Genie"), c.loadedAtFailure) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CharacterLoadFailure,
    testing::Values(FailureCase{"no character control", true, false, false, false, false},
                    FailureCase{"no character installed", false, true, false, false, false},
                    FailureCase{"language refused", false, false, true, false, false},
                    FailureCase{"command refused", false, false, false, true, true}));

struct PositionCase
{
    const char* what;
    int dx, dy; // relative to the screen size when negative or beyond; see below
    bool moves;
};

class SavedPosition : public CharacterLoad, public testing::WithParamInterface<PositionCase>
{
};

TEST_P(SavedPosition, MovesOnlyToAPlaceOnTheScreen)
{
    load();
    const QRect s = QGuiApplication::primaryScreen()->geometry();
    const PositionCase& c = GetParam();
    // -1 stands for the screen's width or height, -2 for one pixel more.
    auto resolve = [](int v, int size) { return v == -1 ? size : v == -2 ? size + 1 : v; };
    state().CharacterX = int16_t(resolve(c.dx, s.width()));
    state().CharacterY = int16_t(resolve(c.dy, s.height()));
    agent()->log.clear();
    program().Character().MoveCharacterToSavedPosition();
    // A move is exactly two requests, Stop before MoveTo. When the place is refused the log must
    // stay empty, so not even Stop may be sent.
    const QStringList moved{"Stop", QStringLiteral("MoveTo %1,%2").arg(state().CharacterX).arg(state().CharacterY)};
    EXPECT_EQ(agent()->log, c.moves ? moved : QStringList{}) << c.what;
}

// The cases fix the limits as 0 < x <= width and 0 < y <= height: zero is refused, while the
// screen size itself is accepted and one pixel more is not.
INSTANTIATE_TEST_SUITE_P(Cases, SavedPosition,
                         testing::Values(PositionCase{"inside", 100, 120, true},
                                         PositionCase{"x zero", 0, 120, false},
                                         PositionCase{"y zero", 100, 0, false},
                                         PositionCase{"negative x", -5, 120, false},
                                         PositionCase{"x at the screen width", -1, 120, true},
                                         PositionCase{"x beyond the screen", -2, 120, false},
                                         PositionCase{"y at the screen height", 100, -1, true},
                                         PositionCase{"y beyond the screen", 100, -2, false}));

TEST_F(CharacterLoad, NoMoveWhileNotLoaded)
{
    state().CharacterX = 10;
    state().CharacterY = 10;
    program().Character().MoveCharacterToSavedPosition();
    // The settings window was never asked for, so a null agent shows that the call returned
    // without creating a control.
    EXPECT_EQ(agent(), nullptr);
}

} // namespace
