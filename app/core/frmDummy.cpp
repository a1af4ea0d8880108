/*
 * Runs the tray icon and its menu from a form that hands most of the work to others. Clicks on the
 * icon arrive in Tray_MouseUp, which opens the menu or the new-messages window; the menu handlers
 * then go through the callbacks in Calls, or open a window themselves. The icon's picture and
 * tooltip follow the shared ProgramState, and changes of picture pass through showState.
 * InitSystemTray must have run before those changes have any effect.
 */
#include "app/core/frmDummy.h"

#include "app/core/ProgramIcons.h"
#include "app/core/ProgramState.h"
#include "app/core/TrayIcon.h"
#include "app/core/frmAbout.h"
#include "app/core/frmHelp.h"
#include "app/core/frmMessages.h"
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

// Calling an empty std::function would throw, so a callback that was never set is skipped.
void call(const std::function<void()>& f)
{
    if (f)
        f();
}
} // namespace

frmDummy::frmDummy(ProgramState& state, nb::NotificationArea& area, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_area(area)
{
    setObjectName(QStringLiteral("frmDummy"));
    // The position in picLib is the picture number itself, so the Pic constants and TrayState
    // index it directly.
    for (int i = 0; i < int(picLib.size()); ++i)
        picLib[i] = ProgramIcons::tray(i);
    // The menu has to come first, because Form_Load reads the captions of its actions.
    buildMenu();
    Form_Load();
}

// The new-messages window goes with this form; the exit runs its unload
// handler (which stores its geometry) before that.
frmDummy::~frmDummy() = default;

// Null before InitSystemTray and again after RemoveSystemTray.
TrayIcon* frmDummy::Tray() const
{
    return m_tray.data();
}

void frmDummy::buildMenu()
{
    mnuSysTray = new QMenu(QStringLiteral("SysTray"), this);
    mnuSysTray->setObjectName(QStringLiteral("mnuSysTray"));
    // The menu owns the actions it adds, so the members filled from here are plain pointers and
    // must not be deleted.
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
    mnuHelp = item(mnuSysTray, "mnuHelp", QStringLiteral("&Help"));
    mnuAbout = item(mnuSysTray, "mnuAbout", QStringLiteral("&About"));
    br1 = separator(mnuSysTray, "br1");
    mnuCharSettings = mnuSysTray->addMenu(QStringLiteral("Extra..."));
    mnuCharSettings->setObjectName(QStringLiteral("mnuCharSettings"));
    mnuSpeak = item(mnuCharSettings, "mnuSpeak", QStringLiteral("Let Character S&peak"));
    mnuSilly = item(mnuCharSettings, "mnuSilly", QStringLiteral("S&illy Mode"));
    mnuSilly->setCheckable(true);
    mnuLastQuote = item(mnuCharSettings, "mnuLastQuote", QStringLiteral("Show &Last Quote"));
    mnuShowAllQuotes = item(mnuCharSettings, "mnuShowAllQuotes", QStringLiteral("Show All &Quotes"));
    br2 = separator(mnuSysTray, "br2");
    mnuCheckNow = item(mnuSysTray, "mnuCheckNow", QStringLiteral("&Check Now"));
    br5 = separator(mnuSysTray, "br5");
    mnuShow = item(mnuSysTray, "mnuShow", QStringLiteral("Show &Messages"));
    mnuLaunch = item(mnuSysTray, "mnuLaunch", QStringLiteral("&Launch MailProgram"));
    br4 = separator(mnuSysTray, "br4");
    mnuSetup = item(mnuSysTray, "mnuSetup", QStringLiteral("&Setup"));
    br3 = separator(mnuSysTray, "br3");
    mnuExit = item(mnuSysTray, "mnuExit", QStringLiteral("&Exit"));
    br7 = separator(mnuSysTray, "br7");
    // Cancel gets no handler below; choosing it just closes the menu.
    mnuCancel = item(mnuSysTray, "mnuCancel", QStringLiteral("Ca&ncel"));

    connect(mnuHelp, &QAction::triggered, this, &frmDummy::mnuHelp_Click);
    connect(mnuAbout, &QAction::triggered, this, &frmDummy::mnuAbout_Click);
    connect(mnuSpeak, &QAction::triggered, this, &frmDummy::mnuSpeak_Click);
    // triggered passes the new check mark along, which becomes markNow. The other handlers take no
    // argument, and Qt drops it for them.
    connect(mnuSilly, &QAction::triggered, this, &frmDummy::mnuSilly_Click);
    connect(mnuLastQuote, &QAction::triggered, this, &frmDummy::mnuLastQuote_Click);
    connect(mnuShowAllQuotes, &QAction::triggered, this, &frmDummy::mnuShowAllQuotes_Click);
    connect(mnuCheckNow, &QAction::triggered, this, &frmDummy::mnuCheckNow_Click);
    connect(mnuShow, &QAction::triggered, this, &frmDummy::mnuShow_Click);
    connect(mnuLaunch, &QAction::triggered, this, &frmDummy::mnuLaunch_Click);
    connect(mnuSetup, &QAction::triggered, this, &frmDummy::mnuSetup_Click);
    connect(mnuExit, &QAction::triggered, this, &frmDummy::mnuExit_Click);
}

void frmDummy::Form_Load()
{
    static const char* const keys[] = {"SETUP", "LAUNCH", "VIEW", "CHECK", "HELP", "ABOUT", "CANCEL", "EXIT"};
    for (const char* key : keys)
        ilIcons.Add(QString::fromLatin1(key), ProgramIcons::menu(QString::fromLatin1(key)));

    MenuIcons = std::make_unique<nb::MenuImages>();
    MenuIcons->SetWindow(this);
    MenuIcons->SetOptions(true, 0, 0xFFFFFF, 0, 0);
    MenuIcons->SetImageList(&ilIcons);
    const std::pair<QAction*, const char*> items[] = {
        {mnuCancel, "CANCEL"}, {mnuExit, "EXIT"}, {mnuHelp, "HELP"},  {mnuAbout, "ABOUT"},
        {mnuCheckNow, "CHECK"}, {mnuShow, "VIEW"}, {mnuLaunch, "LAUNCH"}, {mnuSetup, "SETUP"},
    };
    // An icon is tied to its item by caption, taken from the action itself. A caption changed
    // after this point would no longer be the one registered here.
    for (const auto& [action, key] : items)
        MenuIcons->IconForMenuItem(action->text(), ilIcons.ItemIndex(QString::fromLatin1(key)));
}

void frmDummy::InitSystemTray()
{
    try {
        // A second call replaces the icon object, so that two of them never report clicks to this
        // form.
        if (m_tray)
            releaseTray();
        m_tray = new TrayIcon(m_area, this);
        m_tray->setOwnerForm(this);
        connect(m_tray, &TrayIcon::MouseUp, this, &frmDummy::Tray_MouseUp);
        m_tray->setIcon(picLib[PicIdle]);
        m_tray->setTooltip(TrayIdle);
        m_tray->Add();
    } catch (...) {
    }
}

// Sets picture and tooltip together, or leaves both alone. There are five pictures, so 0 to 4 are
// accepted; a picture of 5 or -1, or a missing icon object, ends the call with nothing changed.
// Errors stop here and do not reach the mail check or whoever else asked for the change.
void frmDummy::showState(int picture, const QString& tooltip)
{
    try {
        if (!m_tray || picture < 0 || picture >= int(picLib.size()))
            return;
        m_tray->setIcon(picLib[picture]);
        m_tray->setTooltip(tooltip);
        m_tray->Add();
        m_tray->Modify();
    } catch (...) {
    }
}

void frmDummy::NormalTrayIcon()
{
    // TrayState doubles as the picture number: 0 gives the idle picture and text, 3 the online
    // ones.
    const int16_t s = m_state.TrayState;
    // A failure says what failed; "online" would tell the user all is well.
    if (s == PicOffline && !m_state.TrayFailure.isEmpty())
        showState(s, m_state.TrayFailure);
    else
        showState(s, (s == PicOnline || s == PicOffline) ? TrayOnline : TrayIdle);
}

void frmDummy::CheckingTrayIcon()
{
    // TrayState is left as it is, here and in NewMailTrayIcon, so a later NormalTrayIcon goes back
    // to the lasting state.
    showState(PicChecking, TrayChecking);
}

void frmDummy::NewMailTrayIcon()
{
    showState(PicNewMail, TrayNewMail);
}

void frmDummy::RemoveSystemTray()
{
    try {
        if (m_tray)
            m_tray->Remove();
    } catch (...) {
    }
    // Outside the try block, so the object is let go even when Remove has thrown.
    if (m_tray)
        releaseTray();
}

void frmDummy::releaseTray()
{
    // It stops listening at once, but goes only after its running event, if
    // any, has returned (the exit removes the icon from the menu's handler).
    m_tray->disconnect(this);
    m_tray->setOwnerForm(nullptr);
    m_tray->deleteLater();
    // Cleared at once, though the object lives until the event loop deletes it. Tray() then
    // returns null, and InitSystemTray can already make a new icon.
    m_tray = nullptr;
}

frmMessages& frmDummy::Messages()
{
    if (!m_messages)
        m_messages = std::make_unique<frmMessages>(m_state, [this] { NormalTrayIcon(); });
    return *m_messages;
}

QPoint frmDummy::menuPosition() const
{
    return QCursor::pos();
}

// Button 2 opens the menu and button 1 the messages; other values are ignored.
void frmDummy::Tray_MouseUp(qint16 button)
{
    if (button == 2) {
        // exec returns only when the menu has closed, so the chosen action's handler runs inside
        // this call.
        mnuSysTray->exec(menuPosition());
    } else if (button == 1) {
        if (!m_state.NewMailPending) {
            nb::MsgBox::show(NoNewMessages, nb::MsgBox::Information, QStringLiteral("Tamblix Nimbrelle"));
        } else {
            frmMessages& w = Messages();
            // Filled before it is shown, on every click, because the window is kept and would
            // otherwise still hold the earlier mail.
            w.SetupForm();
            w.show();
            w.raise();
        }
    }
}

void frmDummy::mnuHelp_Click()
{
    frmHelp help;
    help.exec();
}

void frmDummy::mnuAbout_Click()
{
    frmAbout about;
    about.exec();
}

// Lets the user make the character speak, then restores its visibility: one that was hidden before
// is hidden again.
void frmDummy::mnuSpeak_Click()
{
    if (!m_state.CharacterLoaded) {
        nb::MsgBox::show(QStringLiteral("Agent is not loaded!"), nb::MsgBox::Information, QStringLiteral("Error"));
        return;
    }
    // Asked before anything else, since stopping the character or the speak dialog may change the
    // answer.
    const bool wasVisible = Calls.CharacterVisible ? Calls.CharacterVisible() : false;
    call(Calls.CharacterStop);
    call(Calls.ShowSpeak);
    if (!wasVisible)
        call(Calls.CharacterHide);
}

void frmDummy::mnuSilly_Click(bool markNow)
{
    // The action sets or clears its own mark as it is chosen.
    if (markNow)
        call(Calls.StartSillyMode);
    else
        call(Calls.StopSillyMode);
}

void frmDummy::mnuLastQuote_Click()
{
    // Until a quote has been recorded there is no line above 0, and the item does nothing.
    if (m_state.LastQuoteLine > 0)
        call(Calls.ShowLastQuote);
}

void frmDummy::mnuShowAllQuotes_Click()
{
    call(Calls.ShowQuoteList);
}

void frmDummy::mnuCheckNow_Click()
{
    // The minute count returns to 0, the value it has at start, before the check begins.
    m_state.CheckMinutes = 0;
    call(Calls.CheckMail);
}

void frmDummy::mnuShow_Click()
{
    if (!m_state.NewMailPending) {
        nb::MsgBox::show(NoNewMessages, nb::MsgBox::Information, QStringLiteral("No New Mail"));
        return;
    }
    frmMessages& w = Messages();
    w.SetupForm();
    // An open window (from a click on the icon) is refreshed and brought up.
    w.ShowModal();
}

void frmDummy::mnuLaunch_Click()
{
    // An exception must not leave a slot, because Qt does not support passing one back through its
    // signal code. A failed launch therefore ends quietly.
    try {
        call(Calls.LaunchMailProgram);
    } catch (...) {
    }
}

void frmDummy::mnuSetup_Click()
{
    call(Calls.ShowSetup);
}

void frmDummy::mnuExit_Click()
{
    // This runs while the icon's mouse event is still on the stack, which is why releaseTray
    // defers the deletion.
    call(Calls.ExitProgram);
}
