#pragma once
#include <QPointer>

class LoadedForms;
class ProgramState;
class frmCharSetup;
class frmLastQuote;
class frmQuoteList;
class frmSpeak;

// The character's own windows, each a single instance loaded on first use
// (running its load handler) and unloaded by its close box, by another of
// these windows or at the exit (running its unload handler). Unloaded windows
// are deleted from the event loop, as the caller may be one of their handlers.
class CharacterForms {
public:
    CharacterForms(ProgramState& state, LoadedForms& forms);
    ~CharacterForms();
    CharacterForms(const CharacterForms&) = delete;
    CharacterForms& operator=(const CharacterForms&) = delete;

    frmLastQuote& LastQuote();
    frmQuoteList& QuoteList();
    frmSpeak& Speak();
    frmCharSetup& CharSetup();
    frmLastQuote* lastQuoteIfLoaded() const;
    frmQuoteList* quoteListIfLoaded() const;
    frmSpeak* speakIfLoaded() const;
    frmCharSetup* charSetupIfLoaded() const;

    // Shown without waiting; brought up again when already loaded.
    void ShowLastQuote();
    void ShowQuoteList();
    // Modal.
    void ShowSpeak();
    void ShowCharSetup();

    void UnloadLastQuote();
    void UnloadQuoteList();
    void UnloadSpeak();
    void UnloadCharSetup();

    // The exit's part: frmCharSetup, frmLastQuote, frmQuoteList, frmSpeak;
    // nothing loads afterwards.
    void UnloadAll();

    ProgramState& State;
    LoadedForms& Forms;

private:
    QPointer<frmLastQuote> m_lastQuote;
    QPointer<frmQuoteList> m_quoteList;
    QPointer<frmSpeak> m_speak;
    QPointer<frmCharSetup> m_charSetup;
    bool m_unloaded = false;
};
