/*
 * Creates four windows on first access, shows them and unloads them, with one QPointer slot per
 * window. An empty slot means not loaded, so the next access after an unload makes a new window.
 * UnloadAll sets a flag that turns the Show methods into no-ops.
 */
#include "app/character/CharacterForms.h"

#include "app/character/frmCharSetup.h"
#include "app/character/frmLastQuote.h"
#include "app/character/frmQuoteList.h"
#include "app/character/frmSpeak.h"

namespace {

// Takes the window out of its slot first, so nothing reaches it again while
// its unload handler runs or before it is deleted.
template <typename Form>
void unload(QPointer<Form>& slot)
{
    // The pointer is kept locally because the slot is emptied at once. A second unload from within
    // the handler finds the slot empty and returns.
    Form* w = slot.data();
    slot.clear();
    if (!w)
        return;
    // A failing handler must not keep the window from being hidden and deleted.
    try {
        w->Form_Unload();
    } catch (...) {
    }
    w->hide();
    w->deleteLater();
}

void bringUp(QWidget* w)
{
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace

CharacterForms::CharacterForms(ProgramState& state, LoadedForms& forms)
    : State(state)
    , Forms(forms)
{
}

CharacterForms::~CharacterForms()
{
    // Deletes whatever is still loaded without running the unload handlers; an empty slot yields
    // null, which delete ignores.
    delete m_charSetup.data();
    delete m_quoteList.data();
    delete m_lastQuote.data();
    delete m_speak.data();
}

frmLastQuote* CharacterForms::lastQuoteIfLoaded() const
{
    return m_lastQuote.data();
}

frmQuoteList* CharacterForms::quoteListIfLoaded() const
{
    return m_quoteList.data();
}

frmSpeak* CharacterForms::speakIfLoaded() const
{
    return m_speak.data();
}

frmCharSetup* CharacterForms::charSetupIfLoaded() const
{
    return m_charSetup.data();
}

frmLastQuote& CharacterForms::LastQuote()
{
    if (!m_lastQuote)
        m_lastQuote = new frmLastQuote(*this);
    return *m_lastQuote;
}

frmQuoteList& CharacterForms::QuoteList()
{
    if (!m_quoteList) {
        // Its load handler already runs inside the constructor.
        m_quoteList = new frmQuoteList(*this);
    }
    return *m_quoteList;
}

frmSpeak& CharacterForms::Speak()
{
    if (!m_speak)
        m_speak = new frmSpeak(*this);
    return *m_speak;
}

frmCharSetup& CharacterForms::CharSetup()
{
    if (!m_charSetup)
        m_charSetup = new frmCharSetup(*this);
    return *m_charSetup;
}

void CharacterForms::ShowLastQuote()
{
    if (!m_unloaded)
        bringUp(&LastQuote());
}

void CharacterForms::ShowQuoteList()
{
    if (!m_unloaded)
        bringUp(&QuoteList());
}

void CharacterForms::ShowSpeak()
{
    if (m_unloaded)
        return;
    // exec runs its own event loop, in which the dialog can be unloaded and deleted, so a plain
    // pointer could dangle afterwards. If it is unloaded but not yet deleted, w is still set and
    // UnloadSpeak finds the slot empty and does nothing.
    QPointer<frmSpeak> w = &Speak();
    w->exec();
    // The close box unloads the dialog: the typed text goes with it.
    if (w)
        UnloadSpeak();
}

void CharacterForms::ShowCharSetup()
{
    if (m_unloaded)
        return;
    QPointer<frmCharSetup> w = &CharSetup();
    w->exec();
}

void CharacterForms::UnloadLastQuote()
{
    unload(m_lastQuote);
}

void CharacterForms::UnloadQuoteList()
{
    unload(m_quoteList);
}

void CharacterForms::UnloadSpeak()
{
    unload(m_speak);
}

void CharacterForms::UnloadCharSetup()
{
    unload(m_charSetup);
}

void CharacterForms::UnloadAll()
{
    // Set before the unloads, so an unload handler that asks for one of the windows through a Show
    // method does not load it again.
    m_unloaded = true;
    UnloadCharSetup();
    UnloadLastQuote();
    UnloadQuoteList();
    UnloadSpeak();
}
