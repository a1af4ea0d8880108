#pragma once
#include "app/character/CharacterForms.h"
#include "app/character/QuoteTimer.h"
#include "app/character/RandomDraw.h"

class ProgramCharacter;
class LoadedForms;
class ProgramState;
class frmDummy;
class frmMain;

// Connects the character's windows, the quote timer and silly mode to the
// settings window (tmrRandom, tmrSilly, "Character &Setup"), the tray menu
// and the character's events. Made once by the program, beside the character.
class CharacterConnections {
public:
    CharacterConnections(ProgramState& state, LoadedForms& forms, ProgramCharacter& character);

    void wireCharacter();
    void wireMain(frmMain& form);
    void wireDummy(frmDummy& form);

    // Silly mode switched off from the tray menu, after its mark has gone.
    void StopSillyMode();

    CharacterForms Windows;

private:
    ProgramState& m_state;
    LoadedForms& m_forms;
    ProgramCharacter& m_character;
    RandomDraw m_random;
    QuoteTimer m_quoteTimer;
};
