/*
 * Plays random tricks with the character. Starting notes whether it was visible and shows it, each
 * tick stops it and runs one drawn action, and stopping restores size, position and visibility.
 * Whatever must last from one call to the next is kept in ProgramState, so a new object can serve
 * each call. While a quote is being spoken, SillyBusy makes further ticks return at once.
 */
#include "app/character/SillyActions.h"

#include "runtime/forms/IgnoreErrors.h"
#include "app/character/Quotes.h"
#include "app/character/RandomDraw.h"
#include "app/program/ProgramState.h"
#include "platform/agent/AgentCharacter.h"
#include "runtime/forms/DoEvents.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <cstdint>
#include <limits>

using nb::attempt;

namespace {

constexpr int16_t MaxSize = std::numeric_limits<int16_t>::max();

} // namespace

SillyActions::SillyActions(ProgramState& state, RandomDraw& random, std::function<void()> moveToSavedPosition)
    : m_state(state)
    , m_random(random)
    , m_moveToSavedPosition(std::move(moveToSavedPosition))
{
}

bool SillyActions::StartSillyMode()
{
    if (!m_state.CharacterLoaded || !m_state.Character)
        return false;
    nb::AgentCharacter* c = m_state.Character;
    // Read before Show, since StopSillyMode uses it to decide whether to hide the character again.
    attempt([&] { m_state.VisibleBeforeSilly = c->Visible(); });
    attempt([&] { c->Show(); });
    return true;
}

void SillyActions::StopSillyMode()
{
    if (!m_state.CharacterLoaded || !m_state.Character)
        return;
    nb::AgentCharacter* c = m_state.Character;
    attempt([&] { c->setWidth(m_state.CharacterWidth); });
    attempt([&] { c->setHeight(m_state.CharacterHeight); });
    attempt([&] {
        if (m_moveToSavedPosition)
            m_moveToSavedPosition();
    });
    attempt([&] { c->Stop(); });
    if (!m_state.VisibleBeforeSilly)
        attempt([&] { c->Hide(); });
}

// With U = 10 the draw runs from 0 to 39: 1 to 9 play an animation, 11 to 19 move, 20 to 29
// resize, 30 to 39 quote, and 0 and 10 do nothing.
SillyActions::Action SillyActions::actionFor(int r, int U)
{
    if (r >= U + 1 && r <= U + 9)
        return Action::Move;
    if (r >= U + 10 && r <= U + 19)
        return Action::Resize;
    if (r >= U + 20 && r <= U + 29)
        return Action::Quote;
    if (r >= 1 && r <= U - 1)
        return Action::Animation;
    return Action::Nothing;
}

void SillyActions::onSillyTimerTimeout()
{
    // A silly quote is still being spoken.
    if (m_state.SillyBusy)
        return;
    if (!m_state.CharacterLoaded || !m_state.Character)
        return;
    nb::AgentCharacter* c = m_state.Character;
    // At least 1 even for an empty list. The animation range 1 to U - 1 is then empty, so no name
    // is looked up.
    const int U = std::max(1, int(m_state.CharacterAnimations.size()) - 1);
    m_random.Randomize();
    const int r = static_cast<int>(std::floor(m_random.Rnd() * (U + 30)));
    attempt([&] { c->Stop(); });
    switch (actionFor(r, U)) {
    case Action::Move:
        m_state.SillyBusy = false;
        move();
        break;
    case Action::Resize:
        m_state.SillyBusy = false;
        resize();
        break;
    case Action::Quote:
        // With fewer than two quotes the tick does nothing more than the Stop above.
        if (Quotes::quoteCount(m_state.QuoteIndex) >= 2)
            quote();
        break;
    case Action::Animation:
        m_state.SillyBusy = false;
        // Here r is at most U - 1, so it lies within the list.
        attempt([&] { c->Play(m_state.CharacterAnimations.at(r)); });
        break;
    case Action::Nothing:
        break;
    }
}

void SillyActions::move()
{
    // Both numbers are drawn before the screen is looked up, so a move uses two draws even without
    // a screen.
    const double rx = m_random.Rnd();
    const double ry = m_random.Rnd();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize s = screen->geometry().size();
    // A screen 1920 wide and a draw of 0.25 give x = 480.
    const auto x = static_cast<int16_t>(std::floor(static_cast<float>(s.width()) * static_cast<float>(rx)));
    const auto y = static_cast<int16_t>(std::floor(static_cast<float>(s.height()) * static_cast<float>(ry)));
    attempt([&] { m_state.Character->MoveTo(x, y); });
}

void SillyActions::resize()
{
    nb::AgentCharacter* c = m_state.Character;
    m_random.Randomize();
    // Draws below 0.5 give 1 and grow the character; the others give 2 and shrink it.
    const bool grow = static_cast<int>(std::floor(m_random.Rnd() * 2)) + 1 == 1;
    // From 0 to 199, so the loop makes 2 to 201 steps of one unit each.
    const int k = static_cast<int>(std::floor(m_random.Rnd() * 200));
    const int halfWidth = m_state.CharacterWidth / 2;
    const int halfHeight = m_state.CharacterHeight / 2;
    for (int step = 0; step < k + 2; ++step) {
        if (grow) {
            // Growth stops at the largest size the 16-bit sizes hold.
            attempt([&] {
                if (c->Width() < MaxSize)
                    c->setWidth(static_cast<int16_t>(c->Width() + 1));
            });
            attempt([&] {
                if (c->Height() < MaxSize)
                    c->setHeight(static_cast<int16_t>(c->Height() + 1));
            });
        } else {
            // Shrinking stops just above half the size at load: for a width of 128 the half is 64,
            // and the last step taken is from 66 to 65.
            attempt([&] {
                if (c->Width() - 1 > halfWidth)
                    c->setWidth(static_cast<int16_t>(c->Width() - 1));
            });
            attempt([&] {
                if (c->Height() - 1 > halfHeight)
                    c->setHeight(static_cast<int16_t>(c->Height() - 1));
            });
        }
    }
}

void SillyActions::quote()
{
    nb::AgentCharacter* c = m_state.Character;
    m_state.CharacterIdle = false;
    // Set before the wait, which handles events and so can let the next tick in.
    m_state.SillyBusy = true;
    attempt([&] { c->Play(m_state.roleAnimation(2)); });
    // Continues the sequence seeded at the start of the tick.
    const int32_t line = Quotes::ChooseQuote(m_state.QuoteIndex, m_random.Rnd());
    bool queued = false;
    attempt([&] {
        c->Speak(Quotes::GetQuote(Quotes::path(m_state.QuotesFile), line));
        queued = true;
    });
    // A refused request would never end the wait, and silly mode with it.
    if (queued)
        nb::DoEvents::until([this, c] { return m_state.CharacterIdle || m_state.Character != c; });
    // Reached after a refused request too; left set, it would make every later tick return early.
    m_state.SillyBusy = false;
}
