/*
 * Builds the tray menu and keeps the notification-area icon in step with the program's state. The
 * constructor creates the actions before it attaches their pictures, since a picture is tied to
 * the caption of an existing action. InitSystemTray creates the icon and connects its mouse
 * release; later state changes pass through showState, which does nothing while there is no icon.
 * A right click opens the menu and a left click leads to the new messages. Work that belongs
 * elsewhere in the program is reached through the functions in Calls.
 */
#include "app/tray/TrayWindow.h"

#include "app/program/ProgramIcons.h"
#include "app/program/ProgramState.h"
#include "app/tray/TrayIcon.h"
#include "app/windows/AboutWindow.h"
#include "app/windows/HelpWindow.h"
#include "app/windows/NewMessagesWindow.h"
#include "runtime/forms/MsgBox.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace {
const QString TrayIdle = QStringLiteral("Nimbrelle is idle");
const QString TrayOnline = QStringLiteral("Nimbrelle is online");
const QString TrayChecking = QStringLiteral("Checking for new mail...");
const QString TrayNewMail = QStringLiteral("You have new mail!");
const QString NoNewMessages = QStringLiteral("You have no new messages!");

// Invoking an empty std::function throws std::bad_function_call, so the test is what lets an entry
// of Calls stay unset.
void call(const std::function<void()>& f)
{
    if (f)
        f();
}
} // namespace

TrayWindow::TrayWindow(ProgramState& state, nb::NotificationArea& area, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_area(area)
{
    setObjectName(QStringLiteral("TrayWindow"));
    // The position in the array is the picture number, so the order in ProgramIcons::tray has to
    // agree with the Pic constants.
    for (int i = 0; i < int(trayPictures.size()); ++i)
        trayPictures[i] = ProgramIcons::tray(i);
    buildMenu();
    onLoad();
}

// The new-messages window goes with this form; the exit runs its unload
// handler (which stores its geometry) before that.
TrayWindow::~TrayWindow() = default;

TrayIcon* TrayWindow::Tray() const
{
    return m_tray.data();
}

void TrayWindow::buildMenu()
{
    trayMenu = new QMenu(QStringLiteral("SysTray"), this);
    trayMenu->setObjectName(QStringLiteral("trayMenu"));
    auto item = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    auto separator = [](QMenu* menu, const char* name) {
        QAction* a = menu->addSeparator();
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    helpAction = item(trayMenu, "helpAction", QStringLiteral("&Help"));
    aboutAction = item(trayMenu, "aboutAction", QStringLiteral("&About"));
    separator1 = separator(trayMenu, "separator1");
    characterMenu = trayMenu->addMenu(QStringLiteral("Extra..."));
    characterMenu->setObjectName(QStringLiteral("characterMenu"));
    speakAction = item(characterMenu, "speakAction", QStringLiteral("Let Character S&peak"));
    sillyModeAction = item(characterMenu, "sillyModeAction", QStringLiteral("S&illy Mode"));
    sillyModeAction->setCheckable(true);
    lastQuoteAction = item(characterMenu, "lastQuoteAction", QStringLiteral("Show &Last Quote"));
    allQuotesAction = item(characterMenu, "allQuotesAction", QStringLiteral("Show All &Quotes"));
    separator2 = separator(trayMenu, "separator2");
    checkNowAction = item(trayMenu, "checkNowAction", QStringLiteral("&Check Now"));
    separator5 = separator(trayMenu, "separator5");
    showMessagesAction = item(trayMenu, "showMessagesAction", QStringLiteral("Show &Messages"));
    launchAction = item(trayMenu, "launchAction", QStringLiteral("&Launch MailProgram"));
    separator4 = separator(trayMenu, "separator4");
    setupAction = item(trayMenu, "setupAction", QStringLiteral("&Setup"));
    separator3 = separator(trayMenu, "separator3");
    exitAction = item(trayMenu, "exitAction", QStringLiteral("&Exit"));
    separator7 = separator(trayMenu, "separator7");
    cancelAction = item(trayMenu, "cancelAction", QStringLiteral("Ca&ncel"));

    // cancelAction is left unconnected: choosing it only closes the menu. The triggered signal
    // carries the checked state, which onSillyModeActionClicked takes as markNow; Qt drops the
    // argument for handlers without a parameter.
    connect(helpAction, &QAction::triggered, this, &TrayWindow::onHelpActionClicked);
    connect(aboutAction, &QAction::triggered, this, &TrayWindow::onAboutActionClicked);
    connect(speakAction, &QAction::triggered, this, &TrayWindow::onSpeakActionClicked);
    connect(sillyModeAction, &QAction::triggered, this, &TrayWindow::onSillyModeActionClicked);
    connect(lastQuoteAction, &QAction::triggered, this, &TrayWindow::onLastQuoteActionClicked);
    connect(allQuotesAction, &QAction::triggered, this, &TrayWindow::onAllQuotesActionClicked);
    connect(checkNowAction, &QAction::triggered, this, &TrayWindow::onCheckNowActionClicked);
    connect(showMessagesAction, &QAction::triggered, this, &TrayWindow::onShowMessagesActionClicked);
    connect(launchAction, &QAction::triggered, this, &TrayWindow::onLaunchActionClicked);
    connect(setupAction, &QAction::triggered, this, &TrayWindow::onSetupActionClicked);
    connect(exitAction, &QAction::triggered, this, &TrayWindow::onExitActionClicked);
}

void TrayWindow::onLoad()
{
    static const char* const keys[] = {"SETUP", "LAUNCH", "VIEW", "CHECK", "HELP", "ABOUT", "CANCEL", "EXIT"};
    for (const char* key : keys)
        menuPictures.Add(QString::fromLatin1(key), ProgramIcons::menu(QString::fromLatin1(key)));

    menuImages = std::make_unique<nb::MenuImages>();
    menuImages->SetWindow(this);
    menuImages->SetOptions(true, 0, 0xFFFFFF, 0, 0);
    // Passes a pointer to a member. menuImages is declared after menuPictures and so is destroyed
    // before it; keep that order.
    menuImages->SetImageList(&menuPictures);
    const std::pair<QAction*, const char*> items[] = {
        {cancelAction, "CANCEL"}, {exitAction, "EXIT"}, {helpAction, "HELP"},  {aboutAction, "ABOUT"},
        {checkNowAction, "CHECK"}, {showMessagesAction, "VIEW"}, {launchAction, "LAUNCH"}, {setupAction, "SETUP"},
    };
    // The caption is read from the action itself, so it matches the text given in buildMenu,
    // ampersand included. Each key used here must also be in the list added above.
    for (const auto& [action, key] : items)
        menuImages->IconForMenuItem(action->text(), menuPictures.ItemIndex(QString::fromLatin1(key)));
}

void TrayWindow::InitSystemTray()
{
    try {
        // A repeated call replaces the old icon object, so that only one stays connected to
        // onTrayMouseUp.
        if (m_tray)
            releaseTray();
        // m_tray is set before the steps that may throw. If Add fails that way, the object remains
        // and the next showState tries Add again.
        m_tray = new TrayIcon(m_area, this);
        m_tray->setOwnerForm(this);
        connect(m_tray, &TrayIcon::MouseUp, this, &TrayWindow::onTrayMouseUp);
        m_tray->setIcon(trayPictures[PicIdle]);
        m_tray->setTooltip(TrayIdle);
        // Add builds its record from the owner form and the icon and raises an error when either
        // is missing, so both are set before it.
        m_tray->Add();
    } catch (...) {
    }
}

void TrayWindow::showState(int picture, const QString& tooltip)
{
    try {
        // The number can come straight from TrayState, so it is checked before it indexes the
        // array: with five pictures, 0 to 4 pass, while -1 or 5 leaves the icon as it was.
        if (!m_tray || picture < 0 || picture >= int(trayPictures.size()))
            return;
        m_tray->setIcon(trayPictures[picture]);
        m_tray->setTooltip(tooltip);
        m_tray->Add();
        m_tray->Modify();
    } catch (...) {
    }
}

// The picture number is TrayState itself. For example, state 4 with a text in TrayFailure shows
// picture 4 with that text as tooltip, while in state 0 TrayFailure is ignored.
void TrayWindow::NormalTrayIcon()
{
    const int16_t s = m_state.TrayState;
    // A failure says what failed, and a password sent unencrypted is told;
    // "online" would tell the user all is well.
    if ((s == PicOffline || s == PicOnline) && !m_state.TrayFailure.isEmpty())
        showState(s, m_state.TrayFailure);
    else
        showState(s, (s == PicOnline || s == PicOffline) ? TrayOnline : TrayIdle);
}

void TrayWindow::CheckingTrayIcon()
{
    showState(PicChecking, TrayChecking);
}

void TrayWindow::NewMailTrayIcon()
{
    showState(PicNewMail, TrayNewMail);
}

void TrayWindow::RemoveSystemTray()
{
    try {
        // Has to come before releaseTray, which clears m_tray and with it the only way to reach
        // the icon from here.
        if (m_tray)
            m_tray->Remove();
    } catch (...) {
    }
    if (m_tray)
        releaseTray();
}

void TrayWindow::releaseTray()
{
    // It stops listening at once, but goes only after its running event, if
    // any, has returned (the exit removes the icon from the menu's handler).
    m_tray->disconnect(this);
    m_tray->setOwnerForm(nullptr);
    m_tray->deleteLater();
    // Cleared now because deleteLater only deletes once control is back in the event loop. Until
    // then the QPointer would still name the old object, and showState would go on changing it.
    m_tray = nullptr;
}

NewMessagesWindow& TrayWindow::Messages()
{
    // The callback captures this, which is sound because m_messages owns the window. As the last
    // member declared, m_messages is destroyed first, so m_tray still exists if the callback runs
    // during that destruction.
    if (!m_messages)
        m_messages = std::make_unique<NewMessagesWindow>(m_state, [this] { NormalTrayIcon(); });
    return *m_messages;
}

QPoint TrayWindow::menuPosition() const
{
    return QCursor::pos();
}

void TrayWindow::onTrayMouseUp(qint16 button)
{
    if (button == 2) {
        // exec returns only after the menu has closed.
        trayMenu->exec(menuPosition());
    } else if (button == 1) {
        if (!m_state.NewMailPending) {
            nb::MsgBox::show(NoNewMessages, nb::MsgBox::Information, QStringLiteral("Tamblix Nimbrelle"));
        } else {
            NewMessagesWindow& w = Messages();
            // The window is set up again at each click, since it is kept between uses and may hold
            // an earlier state. Here it is shown without waiting, unlike the menu's Show Messages.
            w.SetupForm();
            w.show();
            w.raise();
        }
    }
}

void TrayWindow::onHelpActionClicked()
{
    HelpWindow help;
    help.exec();
}

void TrayWindow::onAboutActionClicked()
{
    AboutWindow about;
    about.exec();
}

void TrayWindow::onSpeakActionClicked()
{
    if (!m_state.CharacterLoaded) {
        nb::MsgBox::show(QStringLiteral("Agent is not loaded!"), nb::MsgBox::Information, QStringLiteral("Error"));
        return;
    }
    // Read before the calls below, which may change it. A character that was hidden is hidden
    // again afterwards, and an unset CharacterVisible counts as hidden.
    const bool wasVisible = Calls.CharacterVisible ? Calls.CharacterVisible() : false;
    call(Calls.CharacterStop);
    // The speak window is modal, so the hiding below waits until the user has closed it.
    call(Calls.ShowSpeak);
    if (!wasVisible)
        call(Calls.CharacterHide);
}

void TrayWindow::onSillyModeActionClicked(bool markNow)
{
    // The action sets or clears its own mark as it is chosen.
    if (markNow)
        call(Calls.StartSillyMode);
    else
        call(Calls.StopSillyMode);
}

void TrayWindow::onLastQuoteActionClicked()
{
    // Zero or less means there is no last quote to show, and the click then does nothing.
    if (m_state.LastQuoteLine > 0)
        call(Calls.ShowLastQuote);
}

void TrayWindow::onAllQuotesActionClicked()
{
    call(Calls.ShowQuoteList);
}

void TrayWindow::onCheckNowActionClicked()
{
    // Reset first, so that CheckMail already finds the count at 0.
    m_state.CheckMinutes = 0;
    call(Calls.CheckMail);
}

void TrayWindow::onShowMessagesActionClicked()
{
    if (!m_state.NewMailPending) {
        nb::MsgBox::show(NoNewMessages, nb::MsgBox::Information, QStringLiteral("No New Mail"));
        return;
    }
    NewMessagesWindow& w = Messages();
    w.SetupForm();
    // An open window (from a click on the icon) is refreshed and brought up.
    w.ShowModal();
}

void TrayWindow::onLaunchActionClicked()
{
    // An exception must not leave a slot and travel through Qt's event loop, so a launch that
    // throws ends here without a message.
    try {
        call(Calls.LaunchMailProgram);
    } catch (...) {
    }
}

void TrayWindow::onSetupActionClicked()
{
    call(Calls.ShowSetup);
}

void TrayWindow::onExitActionClicked()
{
    call(Calls.ExitProgram);
}
