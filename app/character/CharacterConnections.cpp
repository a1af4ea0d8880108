/*
 * Fills the callback slots of the character, the settings window and the tray menu, and connects
 * the two timers, so that each request ends at the windows, the quote timer or silly mode. The
 * callbacks capture this object, which therefore has to outlive any call made through them.
 */
#include "app/character/CharacterConnections.h"

#include "app/character/ProgramCharacter.h"
#include "app/character/SillyActions.h"
#include "app/character/SillyMode.h"
#include "app/character/AnimationSetupWindow.h"
#include "app/program/ProgramWindows.h"
#include "app/program/ProgramState.h"
#include "app/tray/TrayWindow.h"
#include "app/windows/SettingsWindow.h"

#include <QTimer>

// m_random is declared before m_quoteTimer, so it is already constructed when handed over here.
CharacterConnections::CharacterConnections(ProgramState& state, ProgramWindows& forms, ProgramCharacter& character)
    : Windows(state, forms)
    , m_state(state)
    , m_forms(forms)
    , m_character(character)
    , m_quoteTimer(state, m_random)
{
}

void CharacterConnections::wireCharacter()
{
    ProgramCharacter::Calls& c = m_character.calls;
    c.ShowLastQuote = [this] { Windows.ShowLastQuote(); };
    c.ShowQuoteList = [this] { Windows.ShowQuoteList(); };
    c.LoadAnimations = [this] {
        // Loads the setup window if it is not loaded yet. LoadAnimations clears every selection,
        // so the defaults are selected after it; a default the character lacks leaves its list
        // without a choice.
        AnimationSetupWindow& w = Windows.AnimationSetup();
        w.LoadAnimations();
        for (int i = 0; i < 7; ++i)
            w.setListText(i, AnimationSetupWindow::DefaultNames[i]);
    };
}

void CharacterConnections::wireSettings(SettingsWindow& form)
{
    // The form is the context object, so both timer connections end when it is destroyed.
    QObject::connect(form.quoteTimer, &QTimer::timeout, &form, [this] { m_quoteTimer.onQuoteTimerTimeout(); });
    QObject::connect(form.sillyTimer, &QTimer::timeout, &form, [this] { SillyMode::onSillyTimerTimeout(m_forms); });
    form.SetupCharacter = [this] { Windows.ShowAnimationSetup(); };
}

void CharacterConnections::wireTray(TrayWindow& form)
{
    TrayWindow::TrayMenuCalls& c = form.Calls;
    c.ShowSpeak = [this] { Windows.ShowSpeak(); };
    c.ShowLastQuote = [this] { Windows.ShowLastQuote(); };
    c.ShowQuoteList = [this] { Windows.ShowQuoteList(); };
    c.StartSillyMode = [this] { SillyMode::StartSillyMode(m_forms); };
    c.StopSillyMode = [this] { StopSillyMode(); };
}

void CharacterConnections::StopSillyMode()
{
    SillyMode::EndSillyMode(m_forms);
    // The SillyActions object lives for this one call and gets the way back to the saved position
    // as a callback.
    SillyActions(m_state, m_random, [this] { m_character.MoveCharacterToSavedPosition(); }).StopSillyMode();
}
