/*
 * Builds the program's parts, connects them by callbacks and runs the start-up. The constructor
 * creates the parts in dependency order and installs hooks that Forms calls when a window loads,
 * so the settings and tray windows are wired at that moment. Main then takes the instance lock,
 * loads the settings window, the settings and the character, greets, sets up the tray and starts
 * checks and quotes. The parts work on the same State and, where they need windows, the same
 * Forms. Start-up steps can run the exit, so Main asks m_exit between them.
 */
#include "app/program/Program.h"

#include "runtime/forms/IgnoreErrors.h"
#include "app/character/CharacterConnections.h"
#include "app/character/ProgramCharacter.h"
#include "app/character/NewMailAnnouncement.h"
#include "app/character/RandomQuotes.h"
#include "app/mail/MailCheck.h"
#include "app/mail/LocalStoreCheck.h"
#include "app/mail/MailClientCheck.h"
#include "app/program/ProgramExit.h"
#include "app/program/SettingsNotSavedNotice.h"
#include "app/windows/AboutWindow.h"
#include "app/tray/TrayWindow.h"
#include "app/windows/HelpWindow.h"
#include "app/windows/SettingsWindow.h"
#include "app/windows/SplashWindow.h"
#include "app/shell/MailProgramLauncher.h"
#include "platform/agent/AgentCharacter.h"
#include "platform/agent/DesktopAgent.h"
#include "platform/net/SystemInternetConnection.h"
#include "platform/pop3/Pop3Client.h"
#include "platform/settings/SettingsStore.h"
#include "platform/tray/NotificationArea.h"
#include "runtime/component/LibraryRegistration.h"
#include "runtime/forms/Accessibility.h"
#include "runtime/forms/DoEvents.h"
#include "runtime/forms/MsgBox.h"
#include "runtime/forms/SingleInstanceGuard.h"
#include "runtime/values/VersionText.h"

#include <QLineEdit>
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

ProgramWindows::AgentFactory agentOf(const Program::Options& o)
{
    if (o.makeAgent)
        return o.makeAgent;
    return [] { return std::unique_ptr<nb::AgentControl>(std::make_unique<nb::DesktopAgent>()); };
}

// The CAs OpenSSL programs add from SSL_CERT_FILE (a company CA, a test server).
void addUserCas(nb::Pop3Control* control)
{
    // Only a real Pop3Client takes certificates; for a null pointer or another kind of Pop3Control
    // the cast yields null and the function does nothing.
    auto* client = dynamic_cast<nb::Pop3Client*>(control);
    const QString file = qEnvironmentVariable("SSL_CERT_FILE");
    if (!client || file.isEmpty())
        return;
    const QList<QSslCertificate> cas = QSslCertificate::fromPath(file, QSsl::Pem);
    if (!cas.isEmpty())
        client->addCaCertificates(cas);
}

} // namespace

Program::Program()
    : Program(Options{})
{
}

// State and Forms are declared before m_options, so they are initialised first: areaOf and agentOf
// read options before it is moved from. With m_options declared ahead of Forms, agentOf would see
// a moved-from factory.
Program::Program(Options options)
    : Forms(State, areaOf(options), agentOf(options))
    , m_options(std::move(options))
    , m_notSaved(std::make_unique<SettingsNotSavedNotice>())
{
    // Before the first window: Qt keeps the interface it made first.
    nb::installAccessibleInterfaces();
    if (!m_options.connection) {
        m_ownConnection = std::make_unique<nb::SystemInternetConnection>();
        m_options.connection = m_ownConnection.get();
    }
    m_announcement = std::make_unique<NewMailAnnouncement>(State);
    m_character = std::make_unique<ProgramCharacter>(State, Forms);
    m_check = std::make_unique<MailCheck>(State, Forms, *m_options.connection, *m_character, *m_announcement);
    // "Check Other": both sources sign on with the profile box's text.
    m_check->CheckMAPI = [this] {
        // Forms.Settings() gives null once the windows are unloaded at the exit; the check is then
        // skipped.
        if (SettingsWindow* f = Forms.Settings())
            LocalStoreCheck::CheckMAPI(State, *f->MAPISession, *f->MAPIMessages, f->profileBox->currentText());
    };
    m_check->CheckOutlook = [this] {
        if (SettingsWindow* f = Forms.Settings())
            MailClientCheck::CheckOutlook(State, f->profileBox->currentText());
    };
    m_exit = std::make_unique<ProgramExit>(State, Forms);
    // Replaces the exit's default, because endProcessNow leaves through _exit, which runs no
    // destructors, so m_guard has to be released by hand.
    m_exit->EndProcess = [this] {
        // The next start must not wait for a lock whose owner has gone.
        m_guard.reset();
        ProgramExit::endProcessNow();
    };

    ProgramCharacter::Calls& c = m_character->calls;
    c.CheckMail = [this] { m_check->CheckMail(); };
    c.ExitProgram = [this] { m_exit->ExitProgram(); };
    c.FinishExit = [this] { m_exit->FinishExit(); };
    c.ShowHelp = m_options.showHelp ? m_options.showHelp : [] {
        HelpWindow help;
        help.exec();
    };

    m_characterConnections = std::make_unique<CharacterConnections>(State, Forms, *m_character);
    m_characterConnections->wireCharacter();
    Forms.UnloadCharacterWindows = [this] { m_characterConnections->Windows.UnloadAll(); };

    // Must be set before the first Forms.Settings() or Forms.Tray(), as each hook is called just
    // once, right after its window loads.
    Forms.SettingsLoaded = [this](SettingsWindow& f) { wireSettings(f); };
    Forms.TrayLoaded = [this](TrayWindow& f) { wireTray(f); };
}

Program::~Program() = default;

void Program::wireSettings(SettingsWindow& form)
{
    // With the form as context object the connection ends when the form is destroyed.
    QObject::connect(form.checkTimer, &QTimer::timeout, &form, [this] { m_check->onCheckTimerTimeout(); });
    form.ShowAbout = [] {
        AboutWindow about;
        about.exec();
    };
    addUserCas(form.POP3);
    m_characterConnections->wireSettings(form);
}

void Program::wireTray(TrayWindow& form)
{
    m_characterConnections->wireTray(form);
    TrayWindow::TrayMenuCalls& c = form.Calls;
    c.CheckMail = [this] { m_check->CheckMail(); };
    c.ExitProgram = [this] { m_exit->ExitProgram(); };
    c.LaunchMailProgram = [this] {
        if (SettingsWindow* f = Forms.Settings())
            MailProgramLauncher::launch(f->mailProgramEdit->text());
    };
    c.ShowSetup = [this] {
        if (SettingsWindow* f = Forms.Settings()) {
            f->showNormal();
            f->show();
            f->raise();
            f->activateWindow();
        }
    };
    c.CharacterVisible = [this] {
        // Stays false when no character is loaded or when asking it fails.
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
    // The registry names the program's own control libraries before any
    // window makes a control: never another build's copies of them.
    nb::LibraryRegistration::registerBesideProgram({QStringLiteral("glimmet"), QStringLiteral("zephcase")});
    // The store private to the user, without what killed writers left.
    nb::SettingsStore::forUser().tidy();
    // 3.-5.
    State.StartingUp = true;
    // This first use loads the window and runs wireSettings. The raw pointer serves the rest of
    // Main but is good only until the exit unloads the windows, hence the settingsIfLoaded tests
    // further down.
    SettingsWindow* main = Forms.Settings();
    attempt([&] {
        if (m_options.showSplash) {
            m_options.showSplash();
        } else {
            SplashWindow splash;
            splash.exec();
        }
    });
    // 6.
    State.CheckMinutes = 0;
    // These values must be set before the settings and the character are loaded; later they would
    // overwrite what those steps put into State.
    State.NewMailPending = false;
    State.CharacterLoaded = false;
    State.AutoTell = false;
    State.AlwaysShow = false;
    State.Exiting = false;
    State.TrayState = 0;
    State.QuoteMinutesCounted = 0;
    State.SyncMinutes = 0;
    State.QuoteIntervalMinutes = 30;
    State.QuotesFile = QStringLiteral("quotes.txt");
    // 7.-10.
    attempt([&] { main->setWindowTitle(QStringLiteral("Tamblix E-Mail Checker v") + nb::VersionText::program()); });
    attempt([&] { main->pagePanels[0]->ZOrder(0); });
    attempt([&] { RandomQuotes::LoadQuoteIndex(State); });
    attempt([&] { main->loadSettings(QString()); });
    // 11. On failure this has shown its messages and run the exit.
    m_character->LoadAgentCharacter();
    // Seen as true only if EndProcess came back, as a recorder in tests does; endProcessNow never
    // returns.
    if (m_exit->finished())
        return false;
    // 12.-13.
    State.StartingUp = false;
    if (State.AlwaysShow)
        greet();
    // greet runs the event loop while it waits, so the user can have ended the program in the
    // meantime.
    if (m_exit->finished())
        return false;
    // 14.-16.
    attempt([&] {
        // The first Forms.Tray() also runs wireTray, so the menu calls are in place before
        // InitSystemTray.
        if (TrayWindow* tray = Forms.Tray())
            tray->InitSystemTray();
    });
    if (Forms.settingsIfLoaded() && SettingsWindow::value(main->checkOnStartupBox) == 1)
        m_check->CheckMail();
    if (m_exit->finished())
        return false;
    if (Forms.settingsIfLoaded() && SettingsWindow::value(main->randomQuotesBox) == 1) {
        // generateDouble gives 0 up to but not including 1 and the cast drops the fraction: with
        // an interval of 30, 0.5 gives 15 and 0.99 gives 29, so the target runs from 0 to 29.
        State.QuoteTargetMinutes =
            static_cast<int16_t>(QRandomGenerator::global()->generateDouble() * State.QuoteIntervalMinutes);
        setTimerEnabled(main->quoteTimer, true);
    }
    return true;
}

// Shows the character, queues its greeting and waits for the end of it. Each request has its own
// attempt, so one refused animation does not cost the rest.
void Program::greet()
{
    nb::AgentCharacter* c = State.Character;
    if (!c)
        return;
    // Moved before it is shown, so that it appears in its saved place.
    attempt([&] { m_character->MoveCharacterToSavedPosition(); });
    attempt([&] {
        if (!c->Visible())
            c->Show();
    });
    // Cleared before the requests: a true left from earlier would end the wait below at once.
    State.CharacterIdle = false;
    attempt([&] { c->Play(State.roleAnimation(0)); });
    attempt([&] { c->Play(State.roleAnimation(1)); });
    attempt([&] {
        if (!State.SpeechTexts[0].isEmpty())
            c->Speak(State.SpeechTexts[0]);
    });
    attempt([&] { c->Play(State.roleAnimation(6)); });
    // Events keep running here, so the lambda reads State.Character afresh instead of using c,
    // which an exit can have unloaded.
    nb::DoEvents::until([&] {
        if (State.CharacterIdle || m_exit->finished())
            return true;
        if (!State.CharacterLoaded || !State.Character)
            return false;
        // A failed query counts as visible and the wait goes on; a character hidden meanwhile ends
        // it.
        bool visible = true;
        attempt([&] { visible = State.Character->Visible(); });
        return !visible;
    });
}
