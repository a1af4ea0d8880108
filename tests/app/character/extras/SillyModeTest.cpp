// Silly mode: switching on and off, the draw's ranges, the move, the resize
// limits and the quote with its wait.
#include "app/character/SillyActions.h"
#include "app/character/SillyMode.h"
#include "app/tray/TrayWindow.h"
#include "app/windows/SettingsWindow.h"
#include "tests/app/character/extras/CharacterFixture.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>

namespace {

using Action = SillyActions::Action;

// Tests script the random source through random.next, in the order the code asks for values: first
// the draw that picks the action, then the values that action needs.
class SillyModeTest : public CharacterFixture {
protected:
    ScriptedRandom random;
    int moved = 0;
    // Takes random itself, so values put into random.next later still reach it. Declared after
    // random and moved because it refers to both.
    SillyActions silly{state, random, [this] { ++moved; }};
    // r = floor(Rnd * (U + 30)): the Rnd that draws r.
    double drawing(int r) const
    {
        // U comes from the loaded character, so loadCharacter() has to run before drawing(). The
        // added half aims at the middle of r's slot, where rounding cannot tip it into a
        // neighbour: with U = 9, drawing(3) is 3.5 / 39, and floor(3.5) gives 3 back. Valid r run
        // from 0 to U + 29.
        const int U = int(state.CharacterAnimations.size()) - 1;
        return (r + 0.5) / (U + 30);
    }
};

TEST(SillyDraw, RangesForACharacterWithoutAnimations)
{
    // U = 1: 0 and 1 nothing, 2-10 move, 11-20 resize, 21-30 quote.
    const std::pair<int, Action> cases[] = {{0, Action::Nothing},   {1, Action::Nothing},  {2, Action::Move},
                                            {10, Action::Move},     {11, Action::Resize},  {20, Action::Resize},
                                            {21, Action::Quote},    {30, Action::Quote}};
    for (const auto& [r, a] : cases)
        EXPECT_EQ(SillyActions::actionFor(r, 1), a) << r;
}

// Both ends of each range are pinned. Behind the animations, moves start at U + 1, resizes at U +
// 10 and quotes at U + 20, so the later tests with U = 9 use 10, 19 and 29 for the first of each.
TEST(SillyDraw, RangesWithNineAnimations)
{
    // U = 10: 1-9 animations, 0 and 10 nothing.
    const std::pair<int, Action> cases[] = {{0, Action::Nothing},   {1, Action::Animation}, {9, Action::Animation},
                                            {10, Action::Nothing},  {11, Action::Move},     {19, Action::Move},
                                            {20, Action::Resize},   {29, Action::Resize},   {30, Action::Quote},
                                            {39, Action::Quote}};
    for (const auto& [r, a] : cases)
        EXPECT_EQ(SillyActions::actionFor(r, 10), a) << r;
}

TEST_F(SillyModeTest, EveryTickStopsThenPlaysTheDrawnAnimation)
{
    loadCharacter(); // 8 animations: U = 9
    random.next = {drawing(3)};
    silly.onSillyTimerTimeout();
    EXPECT_EQ(log, (QStringList{"Stop", "Play Read"}));
    log.clear();
    // A draw of 0 picks nothing, yet the tick still stops what the character was doing.
    random.next = {drawing(0)};
    silly.onSillyTimerTimeout();
    EXPECT_EQ(log, QStringList{"Stop"});
    EXPECT_GE(random.randomized, 2);
}

TEST_F(SillyModeTest, MoveGoesToAPointOnThePrimaryScreen)
{
    loadCharacter();
    const QSize s = QGuiApplication::primaryScreen()->geometry().size();
    // After the action come x and then y. 0.999999 is just under 1, so the target is the last
    // pixel row and not one past the screen.
    random.next = {drawing(10), 0.5, 0.999999};
    silly.onSillyTimerTimeout();
    EXPECT_EQ(log, (QStringList{"Stop", QStringLiteral("MoveTo %1,%2").arg(s.width() / 2).arg(s.height() - 1)}));
}

TEST_F(SillyModeTest, ShrinkingStopsAboveHalfTheSizeOfLoad)
{
    loadCharacter(); // 128 x 128 at load
    // Resize (r = U + 10), direction 2 (shrink), k = 199: 201 steps.
    random.next = {drawing(19), 0.9, 0.999};
    silly.onSillyTimerTimeout();
    // The 201 steps of one pixel would go far below zero from 128. The size ends at 65, the last
    // value above half of 128.
    EXPECT_EQ(genie()->width, 65);
    EXPECT_EQ(genie()->height, 65);
}

TEST_F(SillyModeTest, GrowingAddsUpAndStopsAtTheLargest16BitSize)
{
    loadCharacter();
    // Grow, k = 0: two steps.
    random.next = {drawing(19), 0.1, 0.0};
    silly.onSillyTimerTimeout();
    EXPECT_EQ(genie()->width, 130);
    // The second resize starts from the current 130, not from the loaded 128.
    random.next = {drawing(19), 0.1, 0.0};
    silly.onSillyTimerTimeout();
    EXPECT_EQ(genie()->width, 132);
    genie()->width = 32766;
    genie()->height = 32767;
    // Width has room for one more pixel and height for none, so this checks that each side stops
    // at the limit on its own.
    random.next = {drawing(19), 0.1, 0.5};
    silly.onSillyTimerTimeout();
    EXPECT_EQ(genie()->width, 32767);
    EXPECT_EQ(genie()->height, 32767);
}

TEST_F(SillyModeTest, QuoteNeedsTwoQuotesAndIsNotCutShortByTicks)
{
    loadCharacter();
    state.RoleAnimations[2] = QStringLiteral("Read");
    writeQuotes("One\r\n");
    // 29 is U + 20, the first quote draw. With a single line in the file the tick ends after Stop
    // and nothing is spoken.
    random.next = {drawing(29 + 0)};
    silly.onSillyTimerTimeout();
    EXPECT_EQ(log, QStringList{"Stop"});

    settle();
    writeQuotes("One\r\nTwo\r\n");
    log.clear();
    // Without automatic draining the speech stays pending until drainNow(), which keeps the quote
    // under way while the nested tick arrives.
    agent()->autoDrain = false;
    bool busyInside = false;
    // Set up before the tick because onSillyTimerTimeout() returns only after the quote has ended;
    // the callback runs from inside that wait. Were the nested tick not skipped, its draw of 3
    // would add another Stop and Play to the log.
    QTimer::singleShot(10, [&] {
        busyInside = state.SillyBusy;
        random.next = {drawing(3)};
        silly.onSillyTimerTimeout(); // skipped: the quote is still being spoken
        agent()->drainNow();
    });
    // 0.7 of two lines picks the second, "Two".
    random.next = {drawing(30), 0.7};
    state.LastQuoteLine = 0;
    silly.onSillyTimerTimeout();
    EXPECT_TRUE(busyInside);
    EXPECT_FALSE(state.SillyBusy);
    EXPECT_EQ(log, (QStringList{"Stop", "Play Read", "Speak Two"}));
    EXPECT_EQ(state.LastQuoteLine, 0);
}

TEST_F(SillyModeTest, RefusedQuoteDoesNotLeaveSillyModeBusy)
{
    loadCharacter();
    writeQuotes("One\r\nTwo\r\n");
    // A refused request brings no completion to wait for, and nothing here drains the agent. The
    // tick must still return and clear SillyBusy, since later ticks are skipped while it is set.
    agent()->refuse = {QStringLiteral("Speak")};
    agent()->autoDrain = false;
    random.next = {drawing(35)};
    silly.onSillyTimerTimeout();
    EXPECT_FALSE(state.SillyBusy);
}

TEST_F(SillyModeTest, TrayOnShowsAHiddenCharacterAndOffHidesItAgain)
{
    loadCharacter();
    SettingsWindow* main = forms.Settings();
    TrayWindow* tray = forms.Tray();
    tray->sillyModeAction->setChecked(true);
    SillyMode::StartSillyMode(forms);
    EXPECT_TRUE(main->sillyTimer->isActive());
    EXPECT_EQ(main->sillyTimer->interval(), 4000);
    EXPECT_FALSE(state.VisibleBeforeSilly);
    EXPECT_EQ(log, QStringList{"Show"});

    // A changed width shows that switching off writes the loaded size back, before the character
    // is hidden again.
    genie()->width = 300;
    log.clear();
    SillyMode::EndSillyMode(forms);
    silly.StopSillyMode();
    EXPECT_FALSE(tray->sillyModeAction->isChecked());
    EXPECT_FALSE(main->sillyTimer->isActive());
    EXPECT_EQ(log, (QStringList{"Width 128", "Height 128", "Stop", "Hide"}));
    EXPECT_EQ(moved, 1);
}

TEST_F(SillyModeTest, VisibleBeforeStaysVisibleAfter)
{
    loadCharacter();
    genie()->visible = true;
    silly.StartSillyMode();
    EXPECT_TRUE(state.VisibleBeforeSilly);
    log.clear();
    silly.StopSillyMode();
    EXPECT_FALSE(log.contains(QStringLiteral("Hide")));
}

TEST_F(SillyModeTest, WithoutCharacterTheTimerStaysOff)
{
    SettingsWindow* main = forms.Settings();
    SillyMode::StartSillyMode(forms);
    EXPECT_FALSE(main->sillyTimer->isActive());
    // A tick called directly has no character to act on, so even the usual Stop is missing from
    // the log.
    silly.onSillyTimerTimeout();
    EXPECT_TRUE(log.isEmpty());
}

} // namespace
