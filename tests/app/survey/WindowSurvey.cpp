/*
 * Runs the whole program inside a temporary home directory and builds a table of its windows, each
 * entry with one function that opens the window and one that puts it away. The constructor
 * prepares the environment and the Program, and start() runs it, adds a mail account and fills the
 * table. A test then walks windows() and calls open and close in turn, one window at a time. Those
 * functions use the survey's members and the program's own windows, so they must not be called
 * once the WindowSurvey is gone.
 */
#include "tests/app/survey/WindowSurvey.h"

#include "app/character/AnimationSetupWindow.h"
#include "app/character/LastQuoteWindow.h"
#include "app/character/QuoteListWindow.h"
#include "app/character/SpeakWindow.h"
#include "app/mail/NewMessage.h"
#include "app/windows/AboutWindow.h"
#include "app/tray/TrayWindow.h"
#include "app/windows/HelpWindow.h"
#include "app/windows/SettingsWindow.h"
#include "app/windows/NewMessagesWindow.h"
#include "app/windows/AccountDialog.h"
#include "app/windows/SplashWindow.h"
#include "platform/agent/AgentCharacter.h"
#include "platform/agent/AgentOptions.h"
#include "platform/agent/CharacterChooser.h"
#include "platform/agent/CharacterLibrary.h"
#include "platform/agent/DesktopAgent.h"
#include "platform/agent/PropertySheetWindow.h"
#include "platform/net/InternetConnection.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTabBar>
#include <QTest>

namespace {

// Accepts every tray call and shows nothing, so the program gets the answer of a working tray on a
// desktop without one.
class QuietArea : public nb::NotificationArea
{
public:
    bool Shell_NotifyIcon(uint32_t, const nb::NotifyIconData&) override { return true; }
};

// Answers that there is no connection, whatever the machine's real state, and clears both outputs
// so that no old value is left in them.
class Offline : public nb::InternetConnection
{
public:
    bool connectedState(int32_t& flags, QString& name) override
    {
        flags = 0;
        name.clear();
        return false;
    }
};

Offline& offline()
{
    // Created on the first call and kept until the process ends. Program::Options is given its
    // bare address, so it has to outlive each Program made here.
    static Offline o;
    return o;
}

// The result of the wait is dropped on purpose: a window that is not exposed in time is still
// returned, and the test's own checks decide. The settling time comes after it, for layout and
// painting to finish.
QWidget* raised(QWidget* w)
{
    w->show();
    w->raise();
    w->activateWindow();
    (void)QTest::qWaitForWindowExposed(w);
    settleWindows();
    return w;
}

// Compares names from the meta-object, so the name has to include its namespace, and a derived
// class matches too. Gives the first match, or null, which the tests report as a window that did
// not open.
QWidget* findTopLevel(const char* className)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits(className))
            return w;
    return nullptr;
}

} // namespace

void settleWindows(int ms)
{
    QTest::qWait(ms);
}

WindowSurvey::WindowSurvey()
{
    // Set before the Program is built, so that whatever looks these up from then on lands in the
    // temporary home and not in the settings of the user who runs the tests. They stay set for the
    // rest of the process.
    qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (m_home.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("NB_COMPONENT_REGISTRY", (m_home.path() + QStringLiteral("/Components.conf")).toLocal8Bit());
    m_area = std::make_unique<QuietArea>();
    Program::Options o;
    // A bare pointer: m_area is declared before m_program in the class and so is destroyed after
    // it.
    o.area = m_area.get();
    o.connection = &offline();
    // Callbacks that do nothing, so neither window comes up by itself over the one being surveyed.
    // The table opens help through an entry of its own.
    o.showSplash = [] {};
    o.showHelp = [] {};
    // The temporary home has a unique name, so two runs at the same time do not share this folder.
    o.instanceFolder = m_home.path() + QStringLiteral("/instance");
    m_program = std::make_unique<Program>(o);
}

WindowSurvey::~WindowSurvey()
{
    // The order matters. The windows in m_owned go first, as the account dialog was built on
    // references into the settings window; then the character windows, which were given the
    // program's State and Forms; the program itself goes last.
    m_owned.clear();
    m_characterForms.reset();
    m_program->State.Exiting = true;
    m_program.reset();
    // Objects handed to deleteLater() go only when this event is delivered, and no event loop need
    // run after this point. Sending it here removes them before the members, the temporary home
    // among them, are destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Call it once: list() appends, so a second call would enter each window twice. When Main() fails
// the table stays empty and m_characterForms null.
bool WindowSurvey::start()
{
    if (!m_program->Main())
        return false;
    m_characterForms = std::make_unique<CharacterWindows>(m_program->State, m_program->Forms);
    addAccount();
    list();
    return true;
}

void WindowSurvey::addAccount()
{
    // As the user adds it: the account dialog filled in and its OK pressed.
    SettingsWindow* main = m_program->Forms.Settings();
    // Never shown: the fields are filled and the OK handler is called directly, and the dialog is
    // gone when the function returns.
    AccountDialog d(*main, main->State, *main->accountBox);
    d.descriptionEdit->setText(AccountDescription);
    d.serverEdit->setText(AccountServer);
    d.userNameEdit->setText(AccountUser);
    d.passwordEdit->setText(QStringLiteral("alicepw"));
    d.onOkButtonClicked();
}

// Fills the table in the order the tests walk it. The settings pages must be pushed first: the
// lines after the loop reach them by position, with m_windows[2] being the entry "settings-2".
void WindowSurvey::list()
{
    Program& p = *m_program;
    SettingsWindow* main = p.Forms.Settings();
    // Row n belongs to tab n, so a page moved in the settings window needs its row moved too.
    const QStringList pageNames[5] = {
        {"Server List", "Add", "Check Other", "Check MAPI", "Check Outlook", "Profile"},
        {"AutoCheck Every", "POP3-Server Timeout", "AutoLoad On Startup", "Check Mail On Startup", "Interval",
         "External E-Mail Program"},
        {"Character Setup", "Show Character On Startup", "Say Message Details"},
        {"Welcome", "Goodbye", "1 Message", "defaults"},
        {"Enable Time Synchronisation", "Synchronize Now", "NT-TimeServer", "Internet TimeServer",
         "Synchronize Time Every"},
    };
    for (int page = 0; page < 5; ++page) {
        m_windows.push_back({QStringLiteral("settings-%1").arg(page), main->windowTitle(), false, pageNames[page],
                             [main, page] {
                                 // Changing the index from code is not a click, so the click
                                 // handler is called by hand after it.
                                 main->pageTabs->setCurrentIndex(page);
                                 main->onPageTabsClicked();
                                 return raised(main);
                             },
                             [main] { main->hide(); }});
    }
    // Read-only fields and drop-down lists give what they show.
    m_windows[0].values = {{"POP3-Server", AccountServer}, {"Username", AccountUser}, {"Server List", AccountDescription}};
    m_windows[1].decorative = {"About Nimbrelle", "Nimbrelle"};
    // Read once, while the table is built: the expected value is whatever name the label shows
    // then, not a fixed character.
    m_windows[2].values = {{"Currently Selected Character", main->characterNameLabel->text()}};
    m_windows[4].decorative = {"Nimbrelle", "About Nimbrelle"};
    m_windows.push_back({QStringLiteral("account"), QStringLiteral("Setup POP3-Server"), true,
                         {"Description", "POP3-Server", "Username", "Password", "Include in CheckMail"},
                         [this, main] {
                             // A new dialog for each opening, made non-modal so that it does not
                             // block the program's other windows. m_owned keeps it, and clearing
                             // m_owned on close deletes it.
                             auto* d = new AccountDialog(*main, main->State, *main->accountBox);
                             d->setModal(false);
                             d->clearTextLabel->show(); // as for an account that logged in in clear
                             m_owned.emplace_back(d);
                             return raised(d);
                         },
                         [this] { m_owned.clear(); }});
    m_windows.push_back({QStringLiteral("messages"), QStringLiteral("New Messages"), false,
                         {"There are 2 unread messages", "Message Content"},
                         [&p] {
                             // Opening the window again must not add the messages again, as the
                             // entry expects the text "There are 2 unread messages".
                             if (p.State.NewMessages.Count() == 0) {
                                 p.State.NewMessages.Add(NewMessage{QStringLiteral("Home"),
                                                                    QStringLiteral("Bea Lind"),
                                                                    QStringLiteral("Lunch on Friday"),
                                                                    QStringLiteral("21.12.2026 09:15"),
                                                                    QStringLiteral("See you at noon."),
                                                                    QStringLiteral("1 KB"), QStringLiteral("0"),
                                                                    QStringLiteral("m1")});
                                 p.State.NewMessages.Add(NewMessage{QStringLiteral("Home"),
                                                                    QStringLiteral("cal@example.org"),
                                                                    QStringLiteral("Quarterly figures"),
                                                                    QStringLiteral("21.12.2026 10:02"),
                                                                    QStringLiteral("The figures."),
                                                                    QStringLiteral("2 KB"), QStringLiteral("1"),
                                                                    QStringLiteral("m2")});
                             }
                             NewMessagesWindow& w = p.Forms.Tray()->Messages();
                             // Called after the messages are in State, so that the window is set
                             // up with both of them.
                             w.SetupForm();
                             return raised(&w);
                         },
                         [&p] { p.Forms.Tray()->Messages().hide(); }});
    // Takes ownership of a new window and shows it. The entries below capture this helper by
    // value, because the local variable is gone when list() returns and they run later.
    auto owned = [this](QWidget* w) {
        m_owned.emplace_back(w);
        return raised(w);
    };
    m_windows.push_back({QStringLiteral("about"), QStringLiteral("About Nimbrelle"), true, {},
                         [owned] { return owned(new AboutWindow); }, [this] { m_owned.clear(); }});
    m_windows.push_back({QStringLiteral("help"), QStringLiteral("Tamblix Nimbrelle Help"), true, {},
                         [owned] { return owned(new HelpWindow); }, [this] { m_owned.clear(); }});
    m_windows.push_back({QStringLiteral("speak"), QStringLiteral("Let Character Speak"), true,
                         {"Text That Character Must Speak"},
                         [this] {
                             // This window belongs to m_characterForms, which hands out a
                             // reference and takes it back through UnloadSpeak(). Putting it in
                             // m_owned as well would delete it twice.
                             SpeakWindow& w = m_characterForms->Speak();
                             w.setModal(false);
                             return raised(&w);
                         },
                         [this] { m_characterForms->UnloadSpeak(); }});
    m_windows.push_back({QStringLiteral("last-quote"), QStringLiteral("Characters Last Quote"), false, {},
                         [this] { return raised(&m_characterForms->LastQuote()); },
                         [this] { m_characterForms->UnloadLastQuote(); }});
    m_windows.push_back({QStringLiteral("quote-list"), QStringLiteral("Quotes Collection"), false, {},
                         [this] { return raised(&m_characterForms->QuoteList()); },
                         [this] { m_characterForms->UnloadQuoteList(); }});
    m_windows.push_back({QStringLiteral("animation-setup"), QStringLiteral("Character Setup"), true,
                         {"Choose Character", "Apply", "Defaults"},
                         [this] {
                             AnimationSetupWindow& w = m_characterForms->AnimationSetup();
                             w.setModal(false);
                             return raised(&w);
                         },
                         [this] { m_characterForms->UnloadAnimationSetup(); }});
    m_windows.push_back({QStringLiteral("character-options"), QStringLiteral("Character Options"), true,
                         {"Listening key (hold while speaking)"},
                         [this] {
                             auto* options = new nb::AgentOptions(m_home.path() + QStringLiteral("/agent.conf"));
                             auto* w = new nb::PropertySheetWindow(*options);
                             // The options object has to exist before the sheet that refers to it,
                             // so it starts without a parent. As a child it is deleted by the
                             // sheet's base class, after the sheet's own destructor has run.
                             options->setParent(w);
                             m_owned.emplace_back(w);
                             return raised(w);
                         },
                         [this] { m_owned.clear(); }});
    m_windows.push_back({QStringLiteral("chooser"), QStringLiteral("Default Character"), true, {},
                         [this] {
                             nb::CharacterLibrary library(nb::DesktopAgent::defaultSearchPaths());
                             auto* w = new nb::CharacterChooser(library.installed(), QString());
                             m_owned.emplace_back(w);
                             return raised(w);
                         },
                         [this] { m_owned.clear(); }});
    m_windows.push_back({QStringLiteral("tray-menu"), QString(), false, {"Setup", "Check Now", "Exit"},
                         [&p] {
                             // The menu is opened directly, as QuietArea puts up no icon to click;
                             // the centre of the screen serves as its position.
                             QMenu* menu = p.Forms.Tray()->trayMenu;
                             const QRect screen = QGuiApplication::primaryScreen()->geometry();
                             // popup() returns at once. exec() would stay here until the menu
                             // closes, and the test could not look at it while open.
                             menu->popup(screen.center());
                             (void)QTest::qWaitForWindowExposed(menu);
                             settleWindows();
                             return static_cast<QWidget*>(menu);
                         },
                         [&p] { p.Forms.Tray()->trayMenu->hide(); }});
    // The spoken sentence is itself the name to be found, so the entry checks that the words in
    // the balloon can be read, not just the window.
    m_windows.push_back({QStringLiteral("character"), QString(), false, {Sentence},
                         [&p]() -> QWidget* {
                             // Without a loaded character there is nothing to open; the null makes
                             // the test fail with its own message instead of crashing here.
                             if (!p.State.Character)
                                 return nullptr;
                             p.State.Character->Show();
                             p.State.Character->Speak(Sentence);
                             // Far longer than the usual 200 ms, to give the character time to
                             // appear and begin speaking.
                             settleWindows(1500);
                             return findTopLevel("nb::CharacterWindow");
                         },
                         [&p] {
                             // Tested again because close is a separate call, and the character
                             // may be gone by then.
                             if (p.State.Character)
                                 p.State.Character->Hide();
                         }});
}
