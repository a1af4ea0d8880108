#pragma once

class ProgramState;
class LastQuoteWindow;
class QString;
namespace nb {
class AgentControl;
}

// What the character's windows need from whoever owns them: the program's
// state, the character control, the settings window's character name, and
// the unloads and shows they start themselves. The
// windows see only this, so they never include the owner that makes them.
class CharacterWindowHost {
public:
    virtual ProgramState& state() = 0;
    // The character control; null when there is none.
    virtual nb::AgentControl* characterControl() = 0;
    // Shows `name` as the character's name on the settings window.
    virtual void showCharacterName(const QString& name) = 0;
    // The last-quote window, loaded first if needed.
    virtual LastQuoteWindow& lastQuote() = 0;
    virtual void showLastQuote() = 0;
    virtual void unloadLastQuote() = 0;
    virtual void unloadQuoteList() = 0;
    virtual void unloadAnimationSetup() = 0;

protected:
    ~CharacterWindowHost() = default;
};
