#pragma once
#include <functional>

class ProgramWindows;
class ProgramState;

// The only way the program ends. With the character on the screen the exit
// has two phases: ExitProgram lets it wave, say the farewell and hide, and
// returns; the character's hide event then calls FinishExit. Otherwise
// ExitProgram finishes at once. Finishing: unload the character, save the
// account list and the character position, remove the tray icon, unload the
// windows, keep crash reporting quiet, end the process. Every step ignores
// its own failure.
class ProgramExit {
public:
    ProgramExit(ProgramState& state, ProgramWindows& forms);

    void ExitProgram();
    // The finishing steps from the unload of the character on. Only the first
    // call acts.
    void FinishExit();
    // The exit for a log-out or a signal: the same saving and finishing steps
    // at once, with no farewell and no wait for the character, also while an
    // exit waits for the farewell to end.
    void ExitAtOnce();
    bool finished() const { return m_finished; }

    // No crash report or core dump while the process ends.
    static void SuppressFaultDialogs();

    // Ends the process at once; tests put a recorder in its place.
    std::function<void()> EndProcess;
    static void endProcessNow();

private:
    void unloadCharacter();
    void finishFromSave();

    ProgramState& m_state;
    ProgramWindows& m_forms;
    bool m_finished = false;
};
