/*
 * Builds the parts of the mail checker around one shared State and Forms, then runs the start
 * sequence. The constructor creates the mail check, the character and the exit and links them by
 * callbacks, so the timer, the tray menu and the character all reach the same check and the same
 * exit. The main window and the tray form are wired later, through the MainLoaded and DummyLoaded
 * hooks. Main runs its steps in a fixed order and returns false when another instance is running
 * or the exit has finished along the way.
 */
#include "app/core/Program.h"

#include "runtime/forms/IgnoreErrors.h"
#include "app/character/CharacterConnections.h"
#include "app/character/ProgramCharacter.h"
#include "app/character/NewMailAnnouncement.h"
#include "app/character/RandomQuotes.h"
#include "app/core/LoadSettings.h"
#include "app/core/MailCheck.h"
#include "app/core/MapiCheck.h"
#include "app/core/OutlookCheck.h"
#include "app/core/ProgramExit.h"
#include "app/core/frmAbout.h"
#include "app/core/frmDummy.h"
#include "app/core/frmHelp.h"
#include "app/core/frmMain.h"
#include "app/core/frmStartup.h"
#include "app/core/mCmnDlg.h"
#include "platform/agent/AgentCharacter.h"
#include "platform/agent/DesktopAgent.h"
#include "platform/net/SystemInternetConnection.h"
#include "platform/pop3/Pop3Client.h"
#include "platform/tray/NotificationArea.h"
#include "runtime/forms/DoEvents.h"
#include "runtime/forms/MsgBox.h"
#include "runtime/forms/SingleInstanceGuard.h"
#include "runtime/values/VersionText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QTimer>

using nb::attempt;

namespace {

nb::NotificationArea& areaOf(const Program::Options& o)
{
    return o.area ? *o.area : nb::NotificationArea::desktop();
}

LoadedForms::AgentFactory agentOf(const Program::Options& o)
{
    if (o.makeAgent)
        return o.makeAgent;
    // A factory is returned, not an agent, so no DesktopAgent exists until the factory is called.
    return [] { return std::unique_ptr<nb::AgentControl>(std::make_unique<nb::DesktopAgent>()); };
}

// The CAs OpenSSL programs add from SSL_CERT_FILE (a company CA, a test server).
void addUserCas(nb::Pop3Control* control)
{
    // Another kind of Pop3Control, or a null pointer, casts to null here and is left alone.
    auto* client = dynamic_cast<nb::Pop3Client*>(control);
    const QString file = qEnvironmentVariable("SSL_CERT_FILE");
    if (!client || file.isEmpty())
        return;
    const QList<QSslCertificate> cas = QSslCertificate::fromPath(file, QSsl::Pem);
    // An unreadable file, or one without PEM certificates, gives an empty list, and the client is
    // not touched.
    if (!cas.isEmpty())
        client->addCaCertificates(cas);
}

} // namespace

Program::Program()
    : Program(Options{})
{
}

// Forms has to be initialised before m_options, because areaOf and agentOf read options and the
// move may empty it. The order of declaration in the class decides this, not the order of this
// list.
Program::Program(Options options)
    : Forms(State, areaOf(options), agentOf(options))
    , m_options(std::move(options))
{
    // A connection passed in stays the caller's. Otherwise m_ownConnection owns one and the option
    // points at it, so the code below has a single pointer to use.
    if (!m_options.connection) {
        m_ownConnection = std::make_unique<nb::SystemInternetConnection>();
        m_options.connection = m_ownConnection.get();
    }
    m_announcement = std::make_unique<NewMailAnnouncement>(State);
    m_character = std::make_unique<ProgramCharacter>(State, Forms);
    // MailCheck takes references to the character and the announcement, so both must exist by now.
    m_check = std::make_unique<MailCheck>(State, Forms, *m_options.connection, *m_character, *m_announcement);
    // "Check Other": both sources sign on with the profile box's text.
    m_check->CheckMAPI = [this] {
        if (frmMain* f = Forms.Main())
            MapiCheck::CheckMAPI(State, *f->MAPISession, *f->MAPIMessages, f->txtMAPIusername->currentText());
    };
    m_check->CheckOutlook = [this] {
        if (frmMain* f = Forms.Main())
            OutlookCheck::CheckOutlook(State, f->txtMAPIusername->currentText());
    };
    m_exit = std::make_unique<ProgramExit>(State, Forms);
    m_exit->EndProcess = [this] {
        // The next start must not wait for a lock whose owner has gone.
        m_guard.reset();
        ProgramExit::endProcessNow();
    };

    // These callbacks capture this and look up m_check and m_exit only when they run. The Program
    // must therefore stay at its address as long as one can be called.
    ProgramCharacter::Calls& c = m_character->calls;
    c.CheckMail = [this] { m_check->CheckMail(); };
    c.ExitProgram = [this] { m_exit->ExitProgram(); };
    c.FinishExit = [this] { m_exit->FinishExit(); };
    c.ShowHelp = m_options.showHelp ? m_options.showHelp : [] {
        frmHelp help;
        help.exec();
    };

    m_characterConnections = std::make_unique<CharacterConnections>(State, Forms, *m_character);
    m_characterConnections->wireCharacter();
    Forms.UnloadCharacterWindows = [this] { m_characterConnections->Windows.UnloadAll(); };

    // The hooks are set before Main first asks for a form, so that a form is wired as it loads.
    Forms.MainLoaded = [this](frmMain& f) { wireMain(f); };
    Forms.DummyLoaded = [this](frmDummy& f) { wireDummy(f); };
}

Program::~Program() = default;

void Program::wireMain(frmMain& form)
{
    // The form is the context object, so the connection ends with the form even if the lambda's
    // Program lives on.
    QObject::connect(form.Timer, &QTimer::timeout, &form, [this] { m_check->Timer_Timer(); });
    form.ShowAbout = [] {
        frmAbout about;
        about.exec();
    };
    addUserCas(form.POP3);
    m_characterConnections->wireMain(form);
}

void Program::wireDummy(frmDummy& form)
{
    // This step comes first: the assignments below replace whatever it may have put into the same
    // callbacks.
    m_characterConnections->wireDummy(form);
    frmDummy::TrayMenuCalls& c = form.Calls;
    c.CheckMail = [this] { m_check->CheckMail(); };
    c.ExitProgram = [this] { m_exit->ExitProgram(); };
    c.LaunchMailProgram = [this] {
        if (frmMain* f = Forms.Main())
            mCmnDlg::LaunchMailProgram(*f);
    };
    c.ShowSetup = [this] {
        if (frmMain* f = Forms.Main()) {
            f->showNormal();
            f->show();
            f->raise();
            f->activateWindow();
        }
    };
    c.CharacterVisible = [this] {
        // Stays false when no character is loaded or the query fails, so the menu then treats the
        // character as hidden.
        bool v = false;
        if (State.CharacterLoaded && State.Character)
            attempt([&] { v = State.Character->Visible(); });
        return v;
    };
    c.CharacterStop = [this] {
        if (State.CharacterLoaded && State.Character)
            attempt([&] { State.Character->Stop(); });
    };
    c.CharacterHide = [this] {
        if (State.CharacterLoaded && State.Character)
            attempt([&] { State.Character->Hide(); });
    };
}

// Returns true when the program is up and should keep running, false when the start has ended it.
// The exit can finish during several steps, so finished() is asked again after each of them.
bool Program::Main()
{
    // 1. Common controls: nothing to start on this platform.
    // 2. One instance per user.
    m_guard = std::make_unique<nb::SingleInstanceGuard>(QStringLiteral("Nimbrelle"), m_options.instanceFolder);
    if (m_guard->anotherInstanceRunning()) {
        m_guard.reset();
        nb::MsgBox::show(QStringLiteral("Another instance of Nimbrelle is already running!"),
                         nb::MsgBox::Exclamation, QStringLiteral("Warning"));
        return false;
    }
    // 3.-5.
    State.StartingUp = true;
    frmMain* main = Forms.Main();
    // The splash is modal and holds the start until it closes. A failure in it does not stop the
    // steps that follow.
    attempt([&] {
        if (m_options.showSplash) {
            m_options.showSplash();
        } else {
            frmStartup splash;
            splash.exec();
        }
    });
    // 6.
    State.CheckMinutes = 0;
    // These defaults go in before LoadSettings, which gets the same State; set later, they would
    // overwrite what it stored. AlwaysShow, for one, is false here and tested further down.
    State.NewMailPending = false;
    State.CharacterLoaded = false;
    State.AutoTell = false;
    State.AlwaysShow = false;
    State.Exiting = false;
    State.TrayState = 0;
    State.WisdomCounter = 0;
    State.SyncMinutes = 0;
    State.WisdomInterval = 30;
    // LoadQuoteIndex is given nothing but State, so the file name must be in place before it runs.
    State.QuotesFile = QStringLiteral("quotes.txt");
    // 7.-10.
    attempt([&] { main->setWindowTitle(QStringLiteral("Tamblix E-Mail Checker v") + nb::VersionText::program()); });
    attempt([&] { main->Glimmet[0]->ZOrder(0); });
    attempt([&] { RandomQuotes::LoadQuoteIndex(State); });
    attempt([&] { modReg::LoadSettings(State, *main, QString()); });
    // 11. On failure this has shown its messages and run the exit.
    m_character->LoadAgentCharacter();
    if (m_exit->finished())
        return false;
    // 12.-13.
    State.StartingUp = false;
    if (State.AlwaysShow)
        greet();
    if (m_exit->finished())
        return false;
    // 14.-16.
    attempt([&] {
        if (frmDummy* tray = Forms.Dummy())
            tray->InitSystemTray();
    });
    // The form may have been unloaded during the steps above, so main is used only while Forms
    // still reports it loaded.
    if (Forms.mainIfLoaded() && frmMain::value(main->chkCheckOnStart) == 1)
        m_check->CheckMail();
    if (m_exit->finished())
        return false;
    if (Forms.mainIfLoaded() && frmMain::value(main->chkRandomWisdom) == 1) {
        // generateDouble gives 0 up to but not including 1, and the cast drops the fraction. With
        // an interval of 30 the target is 0 to 29; a draw of 0.55 gives 16.
        State.WisdomTarget =
            static_cast<int16_t>(QRandomGenerator::global()->generateDouble() * State.WisdomInterval);
        setTimerEnabled(main->tmrRandom, true);
    }
    return true;
}

// Shows the character, plays its greeting and waits, with events still running, until it is idle,
// hidden or the exit has finished.
void Program::greet()
{
    nb::AgentCharacter* c = State.Character;
    if (!c)
        return;
    attempt([&] { m_character->MoveCharacterToSavedPosition(); });
    attempt([&] {
        if (!c->Visible())
            c->Show();
    });
    // Cleared before the first animation is queued. Clearing it later could wipe out an idle
    // report that had already come, and the wait below would miss it.
    State.CharacterIdle = false;
    attempt([&] { c->Play(State.roleAnimation(0)); });
    attempt([&] { c->Play(State.roleAnimation(1)); });
    attempt([&] {
        if (!State.Speech[0].isEmpty())
            c->Speak(State.Speech[0]);
    });
    attempt([&] { c->Play(State.roleAnimation(6)); });
    nb::DoEvents::until([&] {
        if (State.CharacterIdle || m_exit->finished())
            return true;
        if (!State.CharacterLoaded || !State.Character)
            return false;
        // Starts as true so that a failed query counts as still visible and does not cut the wait
        // short.
        bool visible = true;
        attempt([&] { visible = State.Character->Visible(); });
        return !visible;
    });
}
