#pragma once
#include "app/character/CharacterWindowHost.h"

#include <QPointer>

class ProgramWindows;
class ProgramState;
class AnimationSetupWindow;
class LastQuoteWindow;
class QuoteListWindow;
class SpeakWindow;

// The character's own windows, each a single instance loaded on first use
// (running its load handler) and unloaded by its close box, by another of
// these windows or at the exit (running its unload handler). Unloaded windows
// are deleted from the event loop, as the caller may be one of their handlers.
class CharacterWindows final : public CharacterWindowHost {
public:
    CharacterWindows(ProgramState& state, ProgramWindows& forms);
    ~CharacterWindows();
    CharacterWindows(const CharacterWindows&) = delete;
    CharacterWindows& operator=(const CharacterWindows&) = delete;

    LastQuoteWindow& LastQuote();
    QuoteListWindow& QuoteList();
    SpeakWindow& Speak();
    AnimationSetupWindow& AnimationSetup();
    LastQuoteWindow* lastQuoteIfLoaded() const;
    QuoteListWindow* quoteListIfLoaded() const;
    SpeakWindow* speakIfLoaded() const;
    AnimationSetupWindow* animationSetupIfLoaded() const;

    // Shown without waiting; brought up again when already loaded.
    void ShowLastQuote();
    void ShowQuoteList();
    // Modal.
    void ShowSpeak();
    void ShowAnimationSetup();

    void UnloadLastQuote();
    void UnloadQuoteList();
    void UnloadSpeak();
    void UnloadAnimationSetup();

    // The exit's part: AnimationSetupWindow, LastQuoteWindow, QuoteListWindow, SpeakWindow;
    // nothing loads afterwards.
    void UnloadAll();

    ProgramState& State;
    ProgramWindows& Forms;

    ProgramState& state() override { return State; }
    nb::AgentControl* characterControl() override;
    void showCharacterName(const QString& name) override;
    LastQuoteWindow& lastQuote() override { return LastQuote(); }
    void showLastQuote() override { ShowLastQuote(); }
    void unloadLastQuote() override { UnloadLastQuote(); }
    void unloadQuoteList() override { UnloadQuoteList(); }
    void unloadAnimationSetup() override { UnloadAnimationSetup(); }

private:
    QPointer<LastQuoteWindow> m_lastQuote;
    QPointer<QuoteListWindow> m_quoteList;
    QPointer<SpeakWindow> m_speak;
    QPointer<AnimationSetupWindow> m_animationSetup;
    bool m_unloaded = false;
};
