/*
 * Keeps the single instance of each of the four character windows and acts as the host those
 * windows call back into. A window is created on first access, with this object as its host, and a
 * request to unload comes back here, where its slot is emptied, its onUnload run and its deletion
 * queued. UnloadAll blocks the Show methods before it unloads.
 */
#include "app/character/CharacterWindows.h"

#include "app/character/AnimationSetupWindow.h"
#include "app/character/LastQuoteWindow.h"
#include "app/character/QuoteListWindow.h"
#include "app/character/SpeakWindow.h"
#include "app/program/ProgramWindows.h"
#include "app/windows/SettingsWindow.h"

#include <QLabel>

namespace {

// Takes the window out of its slot first, so nothing reaches it again while
// its unload handler runs or before it is deleted.
template <typename Form>
void unload(QPointer<Form>& slot)
{
    // Once the slot is empty, a repeated unload request returns early, and a new access creates a
    // fresh window even while the old one awaits deletion.
    Form* w = slot.data();
    slot.clear();
    if (!w)
        return;
    // Exceptions stop here so that hiding and deletion still follow. The handler runs before hide,
    // while the window still has its place on screen.
    try {
        w->onUnload();
    } catch (...) {
    }
    w->hide();
    w->deleteLater();
}

// show alone does not bring forward a window that is already open behind others, hence raise and
// activateWindow.
void bringUp(QWidget* w)
{
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace

CharacterWindows::CharacterWindows(ProgramState& state, ProgramWindows& forms)
    : State(state)
    , Forms(forms)
{
}

CharacterWindows::~CharacterWindows()
{
    // Goes past onUnload: windows still loaded here are deleted directly, so whatever their
    // handlers would store is not stored.
    delete m_animationSetup.data();
    delete m_quoteList.data();
    delete m_lastQuote.data();
    delete m_speak.data();
}

LastQuoteWindow* CharacterWindows::lastQuoteIfLoaded() const
{
    return m_lastQuote.data();
}

QuoteListWindow* CharacterWindows::quoteListIfLoaded() const
{
    return m_quoteList.data();
}

SpeakWindow* CharacterWindows::speakIfLoaded() const
{
    return m_speak.data();
}

AnimationSetupWindow* CharacterWindows::animationSetupIfLoaded() const
{
    return m_animationSetup.data();
}

LastQuoteWindow& CharacterWindows::LastQuote()
{
    if (!m_lastQuote)
        m_lastQuote = new LastQuoteWindow(*this);
    return *m_lastQuote;
}

QuoteListWindow& CharacterWindows::QuoteList()
{
    if (!m_quoteList) {
        // Its load handler already runs inside the constructor.
        m_quoteList = new QuoteListWindow(*this);
    }
    return *m_quoteList;
}

SpeakWindow& CharacterWindows::Speak()
{
    if (!m_speak)
        m_speak = new SpeakWindow(*this);
    return *m_speak;
}

AnimationSetupWindow& CharacterWindows::AnimationSetup()
{
    if (!m_animationSetup)
        m_animationSetup = new AnimationSetupWindow(*this);
    return *m_animationSetup;
}

void CharacterWindows::ShowLastQuote()
{
    if (!m_unloaded)
        bringUp(&LastQuote());
}

void CharacterWindows::ShowQuoteList()
{
    if (!m_unloaded)
        bringUp(&QuoteList());
}

void CharacterWindows::ShowSpeak()
{
    if (m_unloaded)
        return;
    // The dialog may be deleted while exec runs, and the QPointer then turns null. Otherwise it is
    // unloaded here, which does nothing if its slot is already empty.
    QPointer<SpeakWindow> w = &Speak();
    w->exec();
    // The close box unloads the dialog: the typed text goes with it.
    if (w)
        UnloadSpeak();
}

void CharacterWindows::ShowAnimationSetup()
{
    if (m_unloaded)
        return;
    QPointer<AnimationSetupWindow> w = &AnimationSetup();
    // Returns once the dialog is hidden. Apply, the close box and Escape all unload it themselves,
    // so no unload follows here.
    w->exec();
}

void CharacterWindows::UnloadLastQuote()
{
    unload(m_lastQuote);
}

void CharacterWindows::UnloadQuoteList()
{
    unload(m_quoteList);
}

void CharacterWindows::UnloadSpeak()
{
    unload(m_speak);
}

void CharacterWindows::UnloadAnimationSetup()
{
    unload(m_animationSetup);
}

void CharacterWindows::UnloadAll()
{
    // Has to come first: an unload handler may call back into a Show method, which would otherwise
    // load a window again.
    m_unloaded = true;
    UnloadAnimationSetup();
    UnloadLastQuote();
    UnloadQuoteList();
    UnloadSpeak();
}

nb::AgentControl* CharacterWindows::characterControl()
{
    return Forms.Agent();
}

void CharacterWindows::showCharacterName(const QString& name)
{
    // Without a settings window the name is dropped.
    if (SettingsWindow* main = Forms.Settings())
        main->characterNameLabel->setText(name);
}
