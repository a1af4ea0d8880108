// quoteTimer's tick: counting to the target, the quote spoken by a shown or
// stopped character, the wait for it, and the schedule restarted after.
#include "app/character/QuoteTimer.h"
#include "tests/app/character/extras/CharacterFixture.h"

namespace {

class QuoteTimerTest : public CharacterFixture {
protected:
    ScriptedRandom random;
    QuoteTimer timer{state, random};
};

TEST_F(QuoteTimerTest, CountsToTheTargetThenSpeaksOnTheNextTick)
{
    loadCharacter();
    writeQuotes("First\r\n\r\nSecond\r\n");
    state.QuoteIntervalMinutes = 15;
    state.QuoteMinutesCounted = 0;
    state.QuoteTargetMinutes = 2;
    timer.onQuoteTimerTimeout();
    timer.onQuoteTimerTimeout();
    EXPECT_EQ(state.QuoteMinutesCounted, 2);
    EXPECT_TRUE(log.filter(QStringLiteral("Speak")).isEmpty());

    // Choice draws 0.6 of two quotes: the second (line 3); the new target 0.5 of 15.
    random.next = {0.6, 0.5};
    log.clear();
    timer.onQuoteTimerTimeout();
    EXPECT_EQ(log, (QStringList{"Show", "Speak Second", "Hide"}));
    EXPECT_EQ(state.LastQuoteLine, 3);
    EXPECT_TRUE(state.CharacterIdle);
    EXPECT_EQ(state.QuoteMinutesCounted, 0);
    EXPECT_EQ(state.QuoteTargetMinutes, 7);
    EXPECT_EQ(random.randomized, 2); // before the choice and before the new target
}

TEST_F(QuoteTimerTest, VisibleCharacterIsStoppedAndStaysVisible)
{
    loadCharacter();
    writeQuotes("  \r\n");
    genie()->visible = true;
    state.QuoteTargetMinutes = 0;
    state.QuoteMinutesCounted = 0;
    state.QuoteIntervalMinutes = 1;
    timer.onQuoteTimerTimeout();
    // A line of blanks is spoken unchanged.
    EXPECT_EQ(log, (QStringList{"Stop", "Speak   "}));
    EXPECT_TRUE(genie()->visible);
    EXPECT_EQ(state.QuoteTargetMinutes, 0);
}

TEST_F(QuoteTimerTest, NoQuotesFileSpeaksTheEmptyText)
{
    loadCharacter();
    state.QuoteIndex = {0};
    state.LastQuoteLine = 5;
    timer.onQuoteTimerTimeout();
    EXPECT_EQ(log, (QStringList{"Show", "Speak ", "Hide"}));
    EXPECT_EQ(state.LastQuoteLine, 0);
}

TEST_F(QuoteTimerTest, WithoutCharacterOnlyTheScheduleRestarts)
{
    writeQuotes("A\r\nB\r\n");
    state.LastQuoteLine = 2;
    state.QuoteIntervalMinutes = 60;
    random.next = {0.99};
    timer.onQuoteTimerTimeout();
    EXPECT_EQ(state.LastQuoteLine, 2);
    EXPECT_EQ(state.QuoteTargetMinutes, 59);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(QuoteTimerTest, RefusedSpeechDoesNotHangTheTick)
{
    loadCharacter();
    writeQuotes("A\r\n");
    agent()->refuse = {QStringLiteral("Speak")};
    agent()->autoDrain = false; // no idle event would ever come
    timer.onQuoteTimerTimeout();
    EXPECT_EQ(state.LastQuoteLine, 1);
    EXPECT_EQ(state.QuoteMinutesCounted, 0);
}

TEST_F(QuoteTimerTest, TickDuringTheWaitDoesNothing)
{
    loadCharacter();
    writeQuotes("A\r\n");
    agent()->autoDrain = false;
    state.QuoteTargetMinutes = 0;
    int inner = -1;
    // While the first tick waits, a second one comes; then the quote ends.
    QTimer::singleShot(10, [&] {
        state.QuoteMinutesCounted = 0;
        state.QuoteTargetMinutes = 3;
        timer.onQuoteTimerTimeout();
        inner = state.QuoteMinutesCounted;
        agent()->drainNow();
    });
    state.QuoteMinutesCounted = 0;
    state.QuoteTargetMinutes = 0;
    timer.onQuoteTimerTimeout();
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(log.filter(QStringLiteral("Speak")).size(), 1);
}

TEST_F(QuoteTimerTest, HiddenByTheUserDuringTheQuoteEndsTheWait)
{
    loadCharacter();
    writeQuotes("A\r\n");
    genie()->visible = true;
    agent()->autoDrain = false;
    QTimer::singleShot(10, [&] {
        // The user hides it from its menu: the component raises Hide.
        genie()->visible = false;
        emit agent()->Hide(QStringLiteral("Genie"), nb::AgentControl::UserHid);
    });
    EXPECT_FALSE(state.CharacterIdle);
    timer.onQuoteTimerTimeout();
    EXPECT_EQ(log, (QStringList{"Stop", "Speak A"}));
    EXPECT_TRUE(state.CharacterIdle);
}

} // namespace
