#pragma once
#include "app/character/CharacterWindows.h"
#include "app/character/QuoteTimer.h"
#include "app/character/RandomDraw.h"

class ProgramCharacter;
class ProgramWindows;
class ProgramState;
class TrayWindow;
class SettingsWindow;

// Connects the character's windows, the quote timer and silly mode to the
// settings window (quoteTimer, sillyTimer, "Character &Setup"), the tray menu
// and the character's events. Made once by the program, beside the character.
class CharacterConnections {
public:
    CharacterConnections(ProgramState& state, ProgramWindows& forms, ProgramCharacter& character);

    void wireCharacter();
    void wireSettings(SettingsWindow& form);
    void wireTray(TrayWindow& form);

    // Silly mode switched off from the tray menu, after its mark has gone.
    void StopSillyMode();

    CharacterWindows Windows;

private:
    ProgramState& m_state;
    ProgramWindows& m_forms;
    ProgramCharacter& m_character;
    RandomDraw m_random;
    QuoteTimer m_quoteTimer;
};
