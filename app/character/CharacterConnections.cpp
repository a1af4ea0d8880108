#include "app/character/CharacterConnections.h"

#include "app/character/ProgramCharacter.h"
#include "app/character/SillyActions.h"
#include "app/character/SillyMode.h"
#include "app/character/frmCharSetup.h"
#include "app/core/LoadedForms.h"
#include "app/core/ProgramState.h"
#include "app/core/frmDummy.h"
#include "app/core/frmMain.h"

#include <QTimer>

CharacterConnections::CharacterConnections(ProgramState& state, LoadedForms& forms, ProgramCharacter& character)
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
        frmCharSetup& w = Windows.CharSetup();
        w.LoadAnimations();
        for (int i = 0; i < 7; ++i)
            w.setListText(i, frmCharSetup::DefaultNames[i]);
    };
}

void CharacterConnections::wireMain(frmMain& form)
{
    QObject::connect(form.tmrRandom, &QTimer::timeout, &form, [this] { m_quoteTimer.tmrRandom_Timer(); });
    QObject::connect(form.tmrSilly, &QTimer::timeout, &form, [this] { SillyMode::tmrSilly_Timer(m_forms); });
    form.SetupCharacter = [this] { Windows.ShowCharSetup(); };
}

void CharacterConnections::wireDummy(frmDummy& form)
{
    frmDummy::TrayMenuCalls& c = form.Calls;
    c.ShowSpeak = [this] { Windows.ShowSpeak(); };
    c.ShowLastQuote = [this] { Windows.ShowLastQuote(); };
    c.ShowQuoteList = [this] { Windows.ShowQuoteList(); };
    c.StartSillyMode = [this] { SillyMode::StartSillyMode(m_forms); };
    c.StopSillyMode = [this] { StopSillyMode(); };
}

void CharacterConnections::StopSillyMode()
{
    SillyMode::EndSillyMode(m_forms);
    SillyActions(m_state, m_random, [this] { m_character.MoveCharacterToSavedPosition(); }).StopSillyMode();
}
