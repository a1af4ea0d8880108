#pragma once

class LoadedForms;

// Silly mode: the character playing, moving, resizing and quoting at random.
// Only its end is here yet; the mode itself comes with its own part.
class SillyMode {
public:
    // Unchecks the tray menu's silly-mode item and stops frmMain's tmrSilly.
    static void EndSillyMode(LoadedForms& forms);
    // What the tray menu and tmrSilly start; nothing yet.
    static void StartSillyMode(LoadedForms& forms);
    static void tmrSilly_Timer(LoadedForms& forms);
};
