#pragma once

class ProgramState;
class ProgramWindows;
class LastQuoteWindow;

// What the character's windows need from whoever owns them: the program's
// state and windows, and the unloads and shows they start themselves. The
// windows see only this, so they never include the owner that makes them.
class CharacterWindowHost {
public:
    virtual ProgramState& state() = 0;
    virtual ProgramWindows& programWindows() = 0;
    // The last-quote window, loaded first if needed.
    virtual LastQuoteWindow& lastQuote() = 0;
    virtual void showLastQuote() = 0;
    virtual void unloadLastQuote() = 0;
    virtual void unloadQuoteList() = 0;
    virtual void unloadAnimationSetup() = 0;

protected:
    ~CharacterWindowHost() = default;
};
