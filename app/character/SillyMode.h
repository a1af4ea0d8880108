#pragma once

class ProgramWindows;

// Silly mode: the character playing, moving, resizing and quoting at random.
// What it does with the character is in SillyActions.
class SillyMode {
public:
    // Unchecks the tray menu's silly-mode item and stops SettingsWindow's sillyTimer.
    static void EndSillyMode(ProgramWindows& forms);
    // Switched on from the tray menu: the character shown, sillyTimer on (only
    // with a loaded character). The tick of sillyTimer.
    static void StartSillyMode(ProgramWindows& forms);
    static void onSillyTimerTimeout(ProgramWindows& forms);
};
