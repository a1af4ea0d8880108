#pragma once

class LoadedForms;

// Silly mode: the character playing, moving, resizing and quoting at random.
// What it does with the character is in SillyActions.
class SillyMode {
public:
    // Unchecks the tray menu's silly-mode item and stops frmMain's tmrSilly.
    static void EndSillyMode(LoadedForms& forms);
    // Switched on from the tray menu: the character shown, tmrSilly on (only
    // with a loaded character). The tick of tmrSilly.
    static void StartSillyMode(LoadedForms& forms);
    static void tmrSilly_Timer(LoadedForms& forms);
};
