/*
 * Loads the desktop character, registers its commands and turns the control's events into changes
 * of ProgramState or into the callbacks in calls. LoadAgentCharacter connects the events first,
 * then replaces the character and refreshes what the rest of the program reads about it. Commands
 * arrive in onCharacterCommand, where a spoken exit has to be confirmed while m_exitQuestion runs.
 * During the exit, the hide and idle events hand over to FinishExit.
 */
#include "app/character/ProgramCharacter.h"

#include "runtime/forms/IgnoreErrors.h"
#include "app/character/SillyMode.h"
#include "app/program/ProgramWindows.h"
#include "app/program/ProgramState.h"
#include "app/windows/SettingsWindow.h"
#include "app/shell/MailProgramLauncher.h"
#include "platform/agent/AgentCharacter.h"
#include "platform/agent/AgentControl.h"
#include "platform/agent/AgentError.h"
#include "platform/agent/DesktopAgent.h"
#include "platform/agent/ListeningController.h"
#include "runtime/forms/MsgBox.h"

#include <QLineEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

using nb::attempt;

namespace {

// Invoking an empty std::function throws std::bad_function_call, so callbacks that were left unset
// are skipped here.
void call(const std::function<void()>& f)
{
    if (f)
        f();
}

// One command as it is registered with the character: the key that comes back in UserInput.Name,
// two captions and the phrase to listen for.
struct CommandSpec {
    const char* name;
    const char* caption;
    const char* voiceCaption;
    const char* voice;
};

// onCharacterCommand compares against these names and some of these phrases as literals, so a
// change here must be made there too. The "End" entry is also looked up by name in connectControl.
const CommandSpec Commands[] = {
    {"CheckMail", "Check Mail", "Check Mail", "check mail"},
    {"LastQuote", "Last Quote", "Last Quote", "last quote"},
    {"AllQuotes", "Show All Quotes", "Show All Quotes", "show all quotes"},
    {"Launch", "Launch MailProgram", "Launch MailProgram", "launch mail program"},
    {"Setup", "Setup", "Setup Nimbrelle", "setup nimbrelle"},
    {"End", "Exit", "End Nimbrelle", "end nimbrelle"},
};

} // namespace

ProgramCharacter::ProgramCharacter(ProgramState& state, ProgramWindows& forms, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_forms(forms)
{
    // Single shot, so isActive() turns false by itself once the time is up and a late repetition
    // of the phrase counts as a first request again.
    m_exitQuestion.setSingleShot(true);
    m_exitQuestion.setInterval(kExitQuestionMs);
}

ProgramCharacter::~ProgramCharacter() = default;

// Connects each control once, though LoadAgentCharacter may run repeatedly. Connected twice, a
// single spoken "End" would reach onCharacterCommand twice: the first call would ask, the second
// would find the question open and exit.
void ProgramCharacter::connectControl(nb::AgentControl* control)
{
    if (!control || m_connected == control)
        return;
    if (m_connected)
        disconnect(m_connected, nullptr, this, nullptr);
    m_connected = control;
    connect(control, &nb::AgentControl::Command, this, &ProgramCharacter::onCharacterCommand);
    connect(control, &nb::AgentControl::DblClick, this, [this] { onCharacterDoubleClick(); });
    connect(control, &nb::AgentControl::DefaultCharacterChange, this, [this] { Agent_DefaultCharacterChange(); });
    connect(control, &nb::AgentControl::DragComplete, this, [this] { Agent_DragComplete(); });
    connect(control, &nb::AgentControl::Hide, this, [this] { onCharacterHide(); });
    connect(control, &nb::AgentControl::IdleStart, this, [this] { Agent_IdleStart(); });
    // Speech that was no command answers "Shall I go?" too: the program stays.
    if (auto* desktop = dynamic_cast<nb::DesktopAgent*>(control)) {
        // Taken from the table, so the listening controller gets the same phrase that is
        // registered for the command.
        QStringList exitVoices;
        for (const CommandSpec& s : Commands)
            if (qstrcmp(s.name, "End") == 0)
                exitVoices << QString::fromLatin1(s.voice);
        desktop->listening().setStrictVoices(exitVoices);
        connect(&desktop->listening(), &nb::ListeningController::utteranceDone, this, [this](const QString& voice) {
            if (voice.isEmpty())
                m_exitQuestion.stop();
        });
    }
}

// Everything runs inside one try block, so a failure at any step, a missing control included, ends
// in loadFailed and the exit.
void ProgramCharacter::LoadAgentCharacter()
{
    try {
        SillyMode::EndSillyMode(m_forms);
        nb::AgentControl* agent = m_forms.Agent();
        if (!agent)
            throw nb::AgentError(nb::AgentError::NoCharacterInstalled, QStringLiteral("No character control"));
        connectControl(agent);
        if (m_state.CharacterLoaded) {
            // Cleared before the unload, so the shared pointer never refers to a character that is
            // already gone.
            m_state.Character = nullptr;
            agent->Characters().Unload(CharacterID);
            m_state.CharacterLoaded = false;
        }
        agent->Characters().Load(CharacterID);
        nb::AgentCharacter& c = agent->Characters().Item(CharacterID);
        m_state.Character = &c;
        c.setLanguageID(1033);
        m_state.CharacterLoaded = true;
        m_state.CharacterWidth = c.Width();
        m_state.CharacterHeight = c.Height();
        for (const CommandSpec& s : Commands) {
            nb::AgentCommand& cmd =
                c.Commands().Add(QString::fromLatin1(s.name), QString::fromLatin1(s.caption),
                                 QString::fromLatin1(s.voice), true, true);
            cmd.setVoiceCaption(QString::fromLatin1(s.voiceCaption));
            cmd.setVoice(QString::fromLatin1(s.voice));
        }
        if (SettingsWindow* main = m_forms.Settings())
            main->characterNameLabel->setText(c.Name().toUpper());
        // Both calls need Character, and the move also needs CharacterLoaded, so they come after
        // the state has been filled in.
        RebuildCharAnimations();
        MoveCharacterToSavedPosition();
    } catch (...) {
        loadFailed();
    }
}

// Each message has its own attempt, so one that fails does not keep the later ones, or the exit
// itself, from being reached.
void ProgramCharacter::loadFailed()
{
    attempt([] {
        nb::MsgBox::show(QStringLiteral("It seems MS-Agent is not installed on this system!"),
                         nb::MsgBox::Exclamation);
    });
    attempt([this] { call(calls.ShowHelp); });
    attempt([] { nb::MsgBox::show(QStringLiteral("The program will now exit!"), nb::MsgBox::Information); });
    call(calls.ExitProgram);
}

void ProgramCharacter::RebuildCharAnimations()
{
    // Element 0 and the last element stay empty.
    m_state.CharacterAnimations = QStringList{QString(), QString()};
    if (!m_state.Character)
        return;
    const QStringList names = m_state.Character->AnimationNames();
    for (const QString& name : names) {
        // Fills the empty last element and appends a new empty one. For the names A and B the list
        // goes from ["", ""] to ["", "A", ""] and then to ["", "A", "B", ""], so the first name
        // has index 1. Without a character it stays at two empty strings.
        m_state.CharacterAnimations.last() = name;
        m_state.CharacterAnimations.append(QString());
    }
}

void ProgramCharacter::MoveCharacterToSavedPosition()
{
    if (!m_state.CharacterLoaded || !m_state.Character)
        return;
    nb::AgentCharacter* c = m_state.Character;
    const int x = m_state.CharacterX;
    const int y = m_state.CharacterY;
    // On any screen of the desktop (a character left on a second monitor
    // goes back there), by the same bounds as on the first one.
    bool onAScreen = false;
    // The left and top edges are excluded, while left + width and top + height are included. A
    // 1920 x 1080 screen at 0, 0 accepts x from 1 to 1920 and y from 1 to 1080, so a saved
    // position of 0, 0 leaves the character where it is.
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect s = screen->geometry();
        onAScreen = onAScreen || (x > s.left() && x <= s.left() + s.width() && y > s.top() && y <= s.top() + s.height());
    }
    if (onAScreen) {
        // Stopped first, so the move does not wait behind actions already queued.
        attempt([&] { c->Stop(); });
        attempt([&] { c->MoveTo(m_state.CharacterX, m_state.CharacterY); });
    }
}

// The tests are independent, not an else chain. "check mail" and "setup nimbrelle" are also
// accepted by phrase alone, whereas the exit goes by the command name.
void ProgramCharacter::onCharacterCommand(const nb::AgentUserInput& UserInput)
{
    const QString name = UserInput.Name;
    const QString voice = UserInput.Voice;
    if (voice == QLatin1String("check mail") || name == QLatin1String("CheckMail"))
        attempt([this] { call(calls.CheckMail); });
    // Read before the stop, which would otherwise lose the answer. Any command closes the
    // question: "end nimbrelle", "check mail", "end nimbrelle" asks a second time instead of
    // exiting.
    const bool exitAsked = m_exitQuestion.isActive();
    m_exitQuestion.stop();
    if (name == QLatin1String("End")) {
        // An empty voice means the command was not spoken, so it exits at once. A spoken one exits
        // only if the question was still open, that is within kExitQuestionMs (8 seconds) of being
        // asked.
        if (voice.isEmpty() || exitAsked) {
            attempt([this] { call(calls.ExitProgram); });
        } else {
            m_exitQuestion.start();
            attempt([this] {
                if (m_state.CharacterLoaded && m_state.Character)
                    m_state.Character->Speak(QStringLiteral("Shall I go? Say \"End Nimbrelle\" again."));
            });
        }
    }
    if (name == QLatin1String("LastQuote") && m_state.LastQuoteLine >= 1)
        attempt([this] { call(calls.ShowLastQuote); });
    if (name == QLatin1String("AllQuotes"))
        attempt([this] { call(calls.ShowQuoteList); });
    if (name == QLatin1String("Launch"))
        attempt([this] {
            if (SettingsWindow* main = m_forms.Settings())
                MailProgramLauncher::launch(main->mailProgramEdit->text());
        });
    if (voice == QLatin1String("setup nimbrelle") || name == QLatin1String("Setup"))
        attempt([this] {
            if (SettingsWindow* main = m_forms.Settings()) {
                // Brings the window back from a minimized or hidden state, then puts it in front
                // and gives it the focus.
                main->showNormal();
                main->show();
                main->raise();
                main->activateWindow();
            }
        });
}

bool ProgramCharacter::isAskingToExit() const
{
    return m_exitQuestion.isActive();
}

void ProgramCharacter::onCharacterDoubleClick()
{
    attempt([this] {
        if (nb::AgentControl* agent = m_forms.Agent())
            agent->PropertySheet().setVisible(true);
    });
}

// The names are rebuilt first because LoadAnimations fills its lists from CharacterAnimations.
void ProgramCharacter::Agent_DefaultCharacterChange()
{
    attempt([this] { RebuildCharAnimations(); });
    attempt([this] { call(calls.LoadAnimations); });
    // The character became another one in place: the Character page names it now.
    attempt([this] {
        if (m_state.CharacterLoaded && m_state.Character)
            if (SettingsWindow* main = m_forms.Settings())
                main->characterNameLabel->setText(m_state.Character->Name().toUpper());
    });
}

// Keeps the dropped position in the state, where MoveCharacterToSavedPosition reads it at the next
// load.
void ProgramCharacter::Agent_DragComplete()
{
    if (!m_state.Character)
        return;
    attempt([this] { m_state.CharacterX = m_state.Character->Left(); });
    attempt([this] { m_state.CharacterY = m_state.Character->Top(); });
}

// Silly mode ends before the exit is finished, and the idle flag is set whatever caused the hide.
void ProgramCharacter::onCharacterHide()
{
    m_state.CharacterIdle = true;
    attempt([this] { SillyMode::EndSillyMode(m_forms); });
    if (m_state.Exiting)
        call(calls.FinishExit);
}

void ProgramCharacter::Agent_IdleStart()
{
    m_state.CharacterIdle = true;
    // The queue ran dry during the exit without the farewell's hide (a Stop
    // dropped it): no hide event will come, so the exit finishes here.
    if (m_state.Exiting)
        call(calls.FinishExit);
}
