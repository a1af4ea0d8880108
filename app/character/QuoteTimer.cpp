/*
 * Counts ticks up to a random target, then lets the character speak a quote and draws the next
 * target. The counter, the target and the idle flag live in ProgramState. The wait for the end of
 * the speech keeps handling events, so further ticks can arrive during it; m_speaking turns them
 * away.
 */
#include "app/character/QuoteTimer.h"

#include "runtime/forms/IgnoreErrors.h"
#include "app/character/Quotes.h"
#include "app/character/RandomDraw.h"
#include "app/program/ProgramState.h"
#include "platform/agent/AgentCharacter.h"
#include "runtime/forms/DoEvents.h"

#include <cmath>

using nb::attempt;

QuoteTimer::QuoteTimer(ProgramState& state, RandomDraw& random)
    : m_state(state)
    , m_random(random)
{
}

void QuoteTimer::RestartSchedule(ProgramState& state, RandomDraw& random)
{
    random.Randomize();
    state.QuoteMinutesCounted = 0;
    const float product = static_cast<float>(random.Rnd()) * static_cast<float>(state.QuoteIntervalMinutes);
    // An interval of 30 and a draw of 0.5 give 15. A draw just below 1 can round to 1 as a float
    // and give 30, which the next test lowers to 29.
    state.QuoteTargetMinutes = static_cast<int16_t>(std::floor(product));
    if (state.QuoteIntervalMinutes > 0 && state.QuoteTargetMinutes >= state.QuoteIntervalMinutes)
        state.QuoteTargetMinutes = static_cast<int16_t>(state.QuoteIntervalMinutes - 1);
}

void QuoteTimer::onQuoteTimerTimeout()
{
    if (m_speaking)
        return;
    if (m_state.QuoteMinutesCounted != m_state.QuoteTargetMinutes) {
        ++m_state.QuoteMinutesCounted;
        return;
    }
    // Without a character the quote is skipped, but a new target is still drawn.
    if (m_state.CharacterLoaded && m_state.Character) {
        m_speaking = true;
        speakQuote();
        m_speaking = false;
    }
    RestartSchedule(m_state, m_random);
}

void QuoteTimer::speakQuote()
{
    nb::AgentCharacter* c = m_state.Character;
    bool wasVisible = false;
    attempt([&] { wasVisible = c->Visible(); });
    if (!wasVisible)
        attempt([&] { c->Show(); });
    else
        attempt([&] { c->Stop(); });
    m_random.Randomize();
    m_state.LastQuoteLine = Quotes::ChooseQuote(m_state.QuoteIndex, m_random.Rnd());
    // Cleared before Speak; a flag left over from earlier would end the wait at once.
    m_state.CharacterIdle = false;
    bool queued = false;
    attempt([&] {
        c->Speak(Quotes::GetQuote(Quotes::path(m_state.QuotesFile), m_state.LastQuoteLine));
        queued = true;
    });
    // A refused request would never end the wait.
    if (queued)
        nb::DoEvents::until([this, c] { return m_state.CharacterIdle || m_state.Character != c; });
    // The character may have been unloaded or replaced during the wait, so c is used only while it
    // is still the current one.
    if (!wasVisible && m_state.CharacterLoaded && m_state.Character == c)
        attempt([&] { c->Hide(); });
}
