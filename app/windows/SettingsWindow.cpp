/*
 * Builds the fixed-size, five-page settings window in code and ties its controls to the stored
 * settings and the shared State. The constructor makes the pages, then the timers, clock and mail
 * objects, and connects signals last, so that start values set while building run no handler.
 * After that a change runs through a handler that stores an option or accepted text at once and,
 * where needed, passes it on to State, a timer, the POP3 object or another control. The account
 * page edits State.Accounts, numbered from 1, next to a list whose rows are numbered from 0, and
 * the two must stay in step. Closing the window reloads settings and hides it unless the program
 * is exiting, so the timers and objects it owns live on.
 */
#include "app/windows/SettingsWindow.h"

#include "runtime/forms/TwipsGeometry.h"
#include "app/clocksync/TimeSync.h"
#include "app/program/ProgramIcons.h"
#include "app/program/ProgramState.h"
#include "app/settings/SettingsKeys.h"
#include "app/windows/AccountDialog.h"
#include "app/shell/FileChooser.h"
#include "app/settings/ProgramSettings.h"
#include "app/shell/AutostartEntry.h"
#include "platform/agent/AgentControl.h"
#include "platform/clock/LinuxSystemClock.h"
#include "platform/mapi/MapiMessages.h"
#include "platform/mapi/MapiSession.h"
#include "platform/pop3/Pop3Client.h"
#include "platform/winsock/Winsock.h"
#include "runtime/forms/Accessibility.h"
#include "runtime/forms/MsgBox.h"
#include "runtime/forms/ProgramFolder.h"
#include "runtime/values/NumberText.h"
#include "runtime/values/OleColor.h"
#include "runtime/values/TextBoxNumber.h"
#include "runtime/values/Twips.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QSlider>
#include <QTabBar>
#include <QTimer>

namespace {

// First argument of the WriteSetting calls below. Changing the text would send new values to
// another place than the one where existing settings are stored.
const QString Setup = QStringLiteral("Setup");

// Creates a control as a child of `parent`, which then owns and deletes it. The object name is
// more than a debugging aid: nameControls looks labels up by it. Position and size are in twips,
// 1440 to the inch, so at 96 dots per inch 15 twips make one pixel.
template <typename W>
W* make(QWidget* parent, const QString& name, int left, int top, int width, int height)
{
    auto* w = new W(parent);
    w->setObjectName(name);
    nb::placeTwips(w, left, top, width, height);
    return w;
}

// Callers mostly drop the returned pointer, so the object name is the way back to the label;
// renaming one here also means renaming it in nameControls. The default height of 255 twips is 17
// pixels at 96 dots per inch.
QLabel* label(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
              int height = 255)
{
    auto* l = make<QLabel>(parent, name, left, top, width, height);
    l->setText(text);
    return l;
}

QCheckBox* check(QWidget* parent, const QString& name, const QString& text, int left, int top, int width)
{
    auto* c = make<QCheckBox>(parent, name, left, top, width, 255);
    c->setText(text);
    return c;
}

// An "&" in the text makes the next letter the button's Alt shortcut, so "&Add" answers to Alt+A.
QPushButton* button(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                    int height = 330)
{
    auto* b = make<QPushButton>(parent, name, left, top, width, height);
    b->setText(text);
    return b;
}

// A read-only value drawn like an entry field: sunken frame and the same 285 twips of height that
// edit() uses.
QLabel* borderedLabel(QWidget* parent, const QString& name, int left, int top, int width)
{
    auto* l = make<QLabel>(parent, name, left, top, width, 285);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Without this a label leaves its background unpainted, and the colour that setBackColour puts
    // into the palette's Window role would not show.
    l->setAutoFillBackground(true);
    return l;
}

// The 480 twips are 32 pixels at 96 dots per inch, the size of the pixmap asked for, so the icon
// is shown unscaled.
QLabel* picture(QWidget* parent, const QString& name, int left, int top)
{
    auto* p = make<QLabel>(parent, name, left, top, 480, 480);
    const QPixmap pm = ProgramIcons::window().pixmap(32, 32);
    p->setPixmap(pm);
    p->setAlignment(Qt::AlignCenter);
    return p;
}

QLineEdit* edit(QWidget* parent, const QString& name, int left, int top, int width)
{
    return make<QLineEdit>(parent, name, left, top, width, 285);
}

} // namespace

// Starts or stops a timer only when its state really changes. QTimer::start on a running timer
// would begin the interval anew, so a repeated "on" would push the next tick back. A null timer is
// accepted and ignored.
void setTimerEnabled(QTimer* timer, bool on)
{
    if (!timer)
        return;
    if (on && !timer->isActive())
        timer->start();
    else if (!on && timer->isActive())
        timer->stop();
}

// Gives 1 or 0, which the handlers store as the texts "1" and "0".
int16_t SettingsWindow::value(const QCheckBox* box)
{
    return box->isChecked() ? 1 : 0;
}

// A nonzero number ticks the box, so -1 counts as on just like 1. Once the handlers are connected,
// a real change of state also runs the box's handler.
void SettingsWindow::setValue(QCheckBox* box, int16_t v)
{
    box->setChecked(v != 0);
}

// The order of the steps matters. The tabs and pages come before nameControls, which reads them,
// and the timers and service objects come before connectHandlers, whose handlers use them.
SettingsWindow::SettingsWindow(ProgramState& state, QWidget* parent)
    : QWidget(parent)
    , TimeSyncControls(state, this)
{
    setObjectName(QStringLiteral("SettingsWindow"));
    setWindowTitle(QStringLiteral("Tamblix E-Mail Checker"));
    // Fixed single border with a minimise button and no maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    QFont f = font();
    f.setPointSizeF(7.5);
    setFont(f);
    // Tabs and panels are placed at fixed twip positions without layouts, so the window must keep
    // its size. At 96 dots per inch it is 326 by 197 pixels.
    setFixedSize(nb::Twips::toPixelsX(4890), nb::Twips::toPixelsY(2955));

    pageTabs = make<QTabBar>(this, QStringLiteral("pageTabs"), 120, 60, 4650, 345);
    pageTabs->setExpanding(false);
    pageTabs->setDrawBase(false);
    pageTabs->setUsesScrollButtons(false);
    // Five tabs fit the fixed width only with the classic narrow padding.
    pageTabs->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 2px 5px; margin-right: 1px; border: 1px solid palette(mid); border-bottom: none;"
        " border-top-left-radius: 3px; border-top-right-radius: 3px; background: palette(button); }"
        "QTabBar::tab:selected { background: palette(window); margin-top: 0px; }"
        "QTabBar::tab:!selected { margin-top: 2px; }"));
    // The order of these texts is the page order: onPageTabsClicked uses the tab index as the
    // index into pagePanels, and nameControls names panel i after tab i. A new tab needs a panel,
    // a build method and the larger limits in those loops.
    for (const char* t : {"Mail Accounts", "Options", "Character", "Speech", "TimeSync"})
        pageTabs->addTab(QString::fromLatin1(t));

    // The five panels share one rectangle, so a page is chosen by visibility and stacking, not by
    // position.
    for (int i = 0; i < 5; ++i) {
        pagePanels[i] = std::make_unique<HostedPanel>(this, QStringLiteral("pagePanel%1").arg(i),
                                                    QStringLiteral(":/nimbrelle/forms/SettingsWindow.page%1.bag").arg(i));
        nb::placeTwips(pagePanels[i]->widget(), 157, 405, 4575, 2415);
    }
    // buildOptions has to run before buildTimeSync, which also colours the entry fields made on
    // the options page.
    buildMailAccounts(pagePanels[0]->widget());
    buildOptions(pagePanels[1]->widget());
    buildCharacter(pagePanels[2]->widget());
    buildSpeech(pagePanels[3]->widget());
    buildTimeSync(pagePanels[4]->widget());
    // Page 0 on top; the tab strip switches afterwards.
    for (int i = 4; i >= 0; --i)
        pagePanels[i]->ZOrder(0);
    showOnlyPage(0);
    nameControls();

    // Makes a timer without starting it; the check box handlers switch checkTimer, quoteTimer and
    // timeSyncTimer through setTimerEnabled. Three of them tick once a minute (60000 ms),
    // sillyTimer is set to four seconds.
    auto timer = [this](const QString& name, int ms) {
        auto* t = new QTimer(this);
        t->setObjectName(name);
        t->setInterval(ms);
        return t;
    };
    checkTimer = timer(QStringLiteral("checkTimer"), 60000);
    quoteTimer = timer(QStringLiteral("quoteTimer"), 60000);
    sillyTimer = timer(QStringLiteral("sillyTimer"), 4000);
    timeSyncTimer = timer(QStringLiteral("timeSyncTimer"), 60000);
    timeConnection = new nb::Winsock(this);
    setClock(std::make_unique<nb::LinuxSystemClock>());

    // 110 is the standard POP3 port. The ten seconds hold until onTimeoutEditChanged accepts
    // another value.
    auto pop3 = std::make_unique<nb::Pop3Client>();
    pop3->setPort(110);
    pop3->setTimeout(10);
    setPOP3(std::move(pop3));
    m_mapiSession = std::make_unique<nb::MapiSession>();
    // The unique_ptr member owns the session and the plain pointer is a view for other code. It
    // stays valid as long as the owner is not reset.
    MAPISession = m_mapiSession.get();
    m_mapiMessages = std::make_unique<nb::MapiMessages>();
    MAPIMessages = m_mapiMessages.get();

    // Connected after building on purpose of order: ticking localStoreOption and
    // internetServerOption and putting "240" into syncIntervalEdit would otherwise have written
    // those start values over the stored settings.
    connectHandlers();
    // By now the time timer, the connection and the clock exist, so Attach is handed a window with
    // these in place.
    TimeSync::Attach(*this);
    onLoad();
}

// Defaulted here, where AgentControl, SystemClock and Pop3Control are complete types, which
// unique_ptr needs in order to delete them.
SettingsWindow::~SettingsWindow() = default;

// m_agent owns the control and Agent is the view that handlers use, so both must be changed
// together. The previous control is destroyed by the assignment; a pointer to it kept elsewhere is
// dangling afterwards. Passing null empties both.
void SettingsWindow::setAgent(std::unique_ptr<nb::AgentControl> control)
{
    m_agent = std::move(control);
    Agent = m_agent.get();
}

// Same ownership as in setAgent: the old clock is gone after the call, so code should read Clock
// afresh rather than keep a copy of the pointer.
void SettingsWindow::setClock(std::unique_ptr<nb::SystemClock> clock)
{
    m_clock = std::move(clock);
    Clock = m_clock.get();
}

// Replaces and destroys the old POP3 control. Port and timeout are not carried over to the new
// one, so the caller sets them beforehand, as the constructor does.
void SettingsWindow::setPOP3(std::unique_ptr<nb::Pop3Control> control)
{
    m_pop3 = std::move(control);
    POP3 = m_pop3.get();
}

// Sets both Base, which entry fields and lists paint with, and Window, which labels paint with, so
// one helper serves the different control types.
void SettingsWindow::setBackColour(QWidget* w, uint32_t ole)
{
    // System colours come from the desktop's palette, not the widget's own.
    const auto c = nb::OleColor::translate(ole);
    // A value that cannot be translated to a colour leaves the control's palette as it was.
    if (!c)
        return;
    QPalette p = w->palette();
    p.setColor(QPalette::Base, *c);
    p.setColor(QPalette::Window, *c);
    // A drop-down list without typing is painted as a button.
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->isEditable())
        p.setColor(QPalette::Button, *c);
    w->setPalette(p);
}

// Creates the account controls and the panel for the other mail source. The list and the two value
// labels start empty here.
void SettingsWindow::buildMailAccounts(QWidget* page)
{
    label(page, QStringLiteral("serverListLabel"), QStringLiteral("Server List :"), 120, 150, 1200);
    accountBox = make<QComboBox>(page, QStringLiteral("accountBox"), 1320, 120, 1860, 315);
    accountBox->setEditable(false);
    setBackColour(accountBox, ListColour);
    label(page, QStringLiteral("serverLabel"), QStringLiteral("POP3-Server :"), 120, 510, 1200);
    serverField = borderedLabel(page, QStringLiteral("serverField"), 1320, 480, 1860);
    label(page, QStringLiteral("usernameLabel"), QStringLiteral("Username :"), 120, 870, 1200);
    userNameField = borderedLabel(page, QStringLiteral("userNameField"), 1320, 840, 1860);
    setBackColour(serverField, EditColour);
    setBackColour(userNameField, EditColour);
    addButton = button(page, QStringLiteral("addButton"), QStringLiteral("&Add"), 3300, 105, 1155);
    changeButton = button(page, QStringLiteral("changeButton"), QStringLiteral("&Change"), 3300, 465, 1155);
    removeButton = button(page, QStringLiteral("removeButton"), QStringLiteral("&Remove"), 3300, 825, 1155);
    // No account is selected yet, so there is nothing to remove or change. onAccountBoxClicked
    // enables both buttons when a row with an account is chosen.
    removeButton->setEnabled(false);
    changeButton->setEnabled(false);
    checkOtherBox = check(page, QStringLiteral("checkOtherBox"), QStringLiteral("Check Other"), 120, 1230, 1600);

    otherSourcePanel = std::make_unique<HostedPanel>(page, QStringLiteral("otherSourcePanel"), QStringLiteral(":/nimbrelle/forms/SettingsWindow.otherSourcePanel.bag"));
    nb::placeTwips(otherSourcePanel->widget(), 120, 1500, 4335, 810);
    QWidget* fra = otherSourcePanel->widget();
    // Both option buttons have the panel's widget as parent. Qt makes radio buttons with a common
    // parent exclude each other, so this pair is independent of the pair on the time page.
    localStoreOption = make<QRadioButton>(fra, QStringLiteral("localStoreOption"), 120, 120, 1560, 255);
    localStoreOption->setText(QStringLiteral("Check MAPI"));
    mailClientOption = make<QRadioButton>(fra, QStringLiteral("mailClientOption"), 120, 435, 1560, 255);
    mailClientOption->setText(QStringLiteral("Check Outlook"));
    localStoreOption->setChecked(true);
    label(fra, QStringLiteral("profileLabel"), QStringLiteral("Profile :"), 1800, 150, 600);
    profileBox = make<QComboBox>(fra, QStringLiteral("profileBox"), 2460, 120, 1755, 315);
    profileBox->setEditable(true);
    // A profile name may be typed freely, but pressing Enter does not add it to the list.
    profileBox->setInsertPolicy(QComboBox::NoInsert);

    // Each call puts its second control right after its first, so the calls form a chain and must
    // stay in this order. The chain also leads from the page into the nested panel.
    setTabOrder(accountBox, addButton);
    setTabOrder(addButton, changeButton);
    setTabOrder(changeButton, removeButton);
    setTabOrder(removeButton, checkOtherBox);
    setTabOrder(checkOtherBox, localStoreOption);
    setTabOrder(localStoreOption, mailClientOption);
    setTabOrder(mailClientOption, profileBox);
}

// Lays out the option controls. intervalEdit and timeoutEdit are left empty, which their handlers
// treat as "no value yet", and the entry fields of this page get their colour in buildTimeSync.
void SettingsWindow::buildOptions(QWidget* page)
{
    autoCheckBox = check(page, QStringLiteral("autoCheckBox"), QStringLiteral("AutoCheck Every"), 120, 135, 1695);
    intervalEdit = edit(page, QStringLiteral("intervalEdit"), 1830, 120, 420);
    label(page, QStringLiteral("minutesLabel"), QStringLiteral("minutes"), 2310, 150, 615);
    label(page, QStringLiteral("timeoutLabel"), QStringLiteral("POP3-Server Timeout"), 120, 480, 1650);
    timeoutEdit = edit(page, QStringLiteral("timeoutEdit"), 1800, 450, 450);
    label(page, QStringLiteral("secondsLabel"), QStringLiteral("seconds"), 2310, 480, 615);
    autoLoadBox = check(page, QStringLiteral("autoLoadBox"), QStringLiteral("AutoLoad On Startup"), 120, 810, 2200);
    checkOnStartupBox =
        check(page, QStringLiteral("checkOnStartupBox"), QStringLiteral("Check Mail On Startup"), 120, 1080, 2200);
    smartCheckBox = check(page, QStringLiteral("smartCheckBox"), QStringLiteral("Smart Online-Check"), 120, 1350, 2200);
    randomQuotesBox = check(page, QStringLiteral("randomQuotesBox"), QStringLiteral("Random Quotes"), 2940, 135, 1590);

    quoteIntervalPanel = std::make_unique<HostedPanel>(page, QStringLiteral("quoteIntervalPanel"), QStringLiteral(":/nimbrelle/forms/SettingsWindow.quoteIntervalPanel.bag"));
    nb::placeTwips(quoteIntervalPanel->widget(), 2940, 450, 1515, 1020);
    QWidget* fra = quoteIntervalPanel->widget();
    auto* intervalLabel = label(fra, QStringLiteral("intervalLabel"), QStringLiteral("Interval"), 60, 60, 1395);
    intervalLabel->setAlignment(Qt::AlignCenter);
    quoteIntervalSlider = make<QSlider>(fra, QStringLiteral("quoteIntervalSlider"), 150, 330, 1215, 330);
    quoteIntervalSlider->setOrientation(Qt::Horizontal);
    // The three positions stand for low, medium and high; onQuoteIntervalSliderChanged turns them
    // into 60, 15 and 1 minutes. A wider range would need more cases there.
    quoteIntervalSlider->setRange(1, 3);
    quoteIntervalSlider->setPageStep(1);
    quoteIntervalSlider->setTickPosition(QSlider::TicksBelow);
    quoteIntervalSlider->setTickInterval(1);
    quoteIntervalSlider->setValue(1);
    label(fra, QStringLiteral("lowLabel"), QStringLiteral("low"), 45, 690, 420)->setAlignment(Qt::AlignLeft);
    label(fra, QStringLiteral("mediumLabel"), QStringLiteral("medium"), 435, 690, 645)->setAlignment(Qt::AlignCenter);
    label(fra, QStringLiteral("highLabel"), QStringLiteral("high"), 1050, 690, 420)->setAlignment(Qt::AlignRight);

    optionsPicture = picture(page, QStringLiteral("optionsPicture"), 2460, 900);
    // A QLabel has no clicked signal, so the window watches the picture's mouse events in
    // eventFilter.
    optionsPicture->installEventFilter(this);

    label(page, QStringLiteral("emailProgramLabel"), QStringLiteral("External E-Mail Program :"), 120, 1650, 2500);
    mailProgramEdit = edit(page, QStringLiteral("mailProgramEdit"), 120, 1905, 3840);
    browseButton = button(page, QStringLiteral("browseButton"), QStringLiteral("..."), 4020, 1890, 435, 315);

    setTabOrder(autoCheckBox, intervalEdit);
    setTabOrder(intervalEdit, timeoutEdit);
    setTabOrder(timeoutEdit, autoLoadBox);
    setTabOrder(autoLoadBox, checkOnStartupBox);
    setTabOrder(checkOnStartupBox, smartCheckBox);
    setTabOrder(smartCheckBox, randomQuotesBox);
    setTabOrder(randomQuotesBox, quoteIntervalSlider);
    setTabOrder(quoteIntervalSlider, mailProgramEdit);
    setTabOrder(mailProgramEdit, browseButton);
}

// Lays out the character page. The name label reads "<None>" until it is given another text; no
// control on this page changes it directly.
void SettingsWindow::buildCharacter(QWidget* page)
{
    label(page, QStringLiteral("currentCharLabel"), QStringLiteral("Currently Selected Character :"), 120, 150, 2460);
    characterNameLabel = borderedLabel(page, QStringLiteral("characterNameLabel"), 2640, 120, 1815);
    characterNameLabel->setText(QStringLiteral("<None>"));
    characterNameLabel->setAlignment(Qt::AlignCenter);
    alwaysShowBox =
        check(page, QStringLiteral("alwaysShowBox"), QStringLiteral("Show Character On Startup"), 120, 600, 4000);
    autoHideBox = check(page, QStringLiteral("autoHideBox"),
                             QStringLiteral("Hide Character After Announcement"), 120, 900, 4000);
    sayDetailsBox = check(page, QStringLiteral("sayDetailsBox"), QStringLiteral("Say Message Details"), 120, 1200, 4000);
    characterSetupButton =
        button(page, QStringLiteral("characterSetupButton"), QStringLiteral("Character &Setup"), 120, 1740, 1800, 375);

    // The setup button comes first in the Tab order although it sits at the bottom of the page.
    setTabOrder(characterSetupButton, alwaysShowBox);
    setTabOrder(alwaysShowBox, autoHideBox);
    setTabOrder(autoHideBox, sayDetailsBox);
}

// The index of a speech box is its identity, not its place on screen: the same number selects
// State.SpeechTexts, DefaultSpeech and the setting "Speech0" to "Speech8". Renumbering the boxes
// would attach stored texts to the wrong announcement. Boxes 4 and 5 enclose the number n, and 6,
// 7 and 8 form the details line as text, n, text, name, text.
void SettingsWindow::buildSpeech(QWidget* page)
{
    const int x = 1140;
    label(page, QStringLiteral("welcomeLabel"), QStringLiteral("Welcome :"), 120, 150, 1000);
    speechEdits[0] = edit(page, QStringLiteral("speechEdit0"), x, 120, 3315);
    label(page, QStringLiteral("goodbyeLabel"), QStringLiteral("Goodbye :"), 120, 510, 1000);
    speechEdits[1] = edit(page, QStringLiteral("speechEdit1"), x, 480, 3315);
    label(page, QStringLiteral("oneMessageLabel"), QStringLiteral("1 Message :"), 120, 870, 1000);
    speechEdits[3] = edit(page, QStringLiteral("speechEdit3"), x, 840, 3315);
    label(page, QStringLiteral("newMessagesLabel"), QStringLiteral("n Messages :"), 120, 1230, 1000);
    speechEdits[4] = edit(page, QStringLiteral("speechEdit4"), x, 1200, 1455);
    label(page, QStringLiteral("n1Label"), QStringLiteral("n"), 2640, 1230, 180)->setAlignment(Qt::AlignCenter);
    speechEdits[5] = edit(page, QStringLiteral("speechEdit5"), 2850, 1200, 1605);
    label(page, QStringLiteral("detailsLabel"), QStringLiteral("Details :"), 120, 1590, 1000);
    speechEdits[6] = edit(page, QStringLiteral("speechEdit6"), x, 1560, 885);
    label(page, QStringLiteral("n2Label"), QStringLiteral("n"), 2040, 1590, 180)->setAlignment(Qt::AlignCenter);
    speechEdits[7] = edit(page, QStringLiteral("speechEdit7"), 2235, 1560, 885);
    label(page, QStringLiteral("nameLabel"), QStringLiteral("name"), 3135, 1590, 450)->setAlignment(Qt::AlignCenter);
    speechEdits[8] = edit(page, QStringLiteral("speechEdit8"), 3600, 1560, 855);
    speechEdits[2] = edit(page, QStringLiteral("speechEdit2"), x, 1980, 1000);
    // Box 2 is kept out of sight and out of the Tab chain, yet it stays a full member of the
    // array: it is connected, coloured and reset with the others, so loops over all nine need no
    // exception or null test.
    speechEdits[2]->setVisible(false);
    speechDefaultsButton = button(page, QStringLiteral("speechDefaultsButton"), QStringLiteral("defaults"), 3555, 1950, 900, 330);

    voiceBox = make<QComboBox>(page, QStringLiteral("voiceBox"), 120, 1950, 2000, 315);
    voiceBox->setEditable(false);
    // onVoiceBoxClicked goes by the row number and not by the text, so the order of these entries
    // is part of the behaviour.
    for (const char* v : {"Adult Female #1", "Adult Female #2", "Adult Male #1", "Adult Male #2", "Adult Male #3",
                          "Adult Male #4", "Adult Male #5", "Adult Male #6", "Adult Male #7", "Adult Male #8",
                          "Naoko, Japanese"})
        voiceBox->addItem(QString::fromLatin1(v));
    // Adding the first entry to an empty list selects it by itself; this returns the box to
    // "nothing chosen".
    voiceBox->setCurrentIndex(-1);
    voiceBox->setVisible(false);

    for (int i : {0, 1, 3, 4, 5, 6, 7, 8, 2})
        setBackColour(speechEdits[i], EditColour);
    setTabOrder(speechEdits[0], speechEdits[1]);
    setTabOrder(speechEdits[1], speechEdits[3]);
    setTabOrder(speechEdits[3], speechEdits[4]);
    setTabOrder(speechEdits[4], speechEdits[5]);
    setTabOrder(speechEdits[5], speechEdits[6]);
    setTabOrder(speechEdits[6], speechEdits[7]);
    setTabOrder(speechEdits[7], speechEdits[8]);
    setTabOrder(speechEdits[8], speechDefaultsButton);
}

// Lays out the time page. The two option buttons share the page as parent and therefore exclude
// each other. Both server fields start disabled; the option handlers enable one and disable the
// other.
void SettingsWindow::buildTimeSync(QWidget* page)
{
    timeSyncBox = check(page, QStringLiteral("timeSyncBox"), QStringLiteral("Enable Time Synchronisation"), 120, 150, 2800);
    syncNowButton = button(page, QStringLiteral("syncNowButton"), QStringLiteral("Synchronize Now"), 3000, 105, 1470);
    ntServerOption = make<QRadioButton>(page, QStringLiteral("ntServerOption"), 120, 510, 2000, 255);
    ntServerOption->setText(QStringLiteral("NT-Server Sync"));
    internetServerOption = make<QRadioButton>(page, QStringLiteral("internetServerOption"), 2280, 510, 2000, 255);
    internetServerOption->setText(QStringLiteral("Internet Sync"));
    internetServerOption->setChecked(true);
    label(page, QStringLiteral("timeServerLabel"), QStringLiteral("NT-TimeServer :"), 120, 900, 1740);
    ntServerEdit = edit(page, QStringLiteral("ntServerEdit"), 1920, 870, 2535);
    ntServerEdit->setEnabled(false);
    label(page, QStringLiteral("internetServerLabel"), QStringLiteral("Internet TimeServer :"), 120, 1260, 1740);
    timeServerBox = make<QComboBox>(page, QStringLiteral("timeServerBox"), 1920, 1230, 2535, 315);
    timeServerBox->setEditable(true);
    timeServerBox->setInsertPolicy(QComboBox::NoInsert);
    timeServerBox->setEnabled(false);
    setBackColour(timeServerBox, ListColour);
    label(page, QStringLiteral("syncEveryLabel"), QStringLiteral("Synchronize Time Every :"), 120, 1680, 1920);
    syncIntervalEdit = edit(page, QStringLiteral("syncIntervalEdit"), 2055, 1650, 525);
    // 240 minutes are four hours, inside the range of 10 to 10000 that onSyncIntervalEditFocusOut
    // accepts.
    syncIntervalEdit->setText(QStringLiteral("240"));
    label(page, QStringLiteral("syncMinutesLabel"), QStringLiteral("minutes"), 2640, 1680, 700);
    timeSyncPicture = picture(page, QStringLiteral("timeSyncPicture"), 3900, 1770);

    // The first three fields belong to the options page. They must exist by now, because
    // setBackColour uses the widget's palette without a null test.
    for (QWidget* w : std::initializer_list<QWidget*>{intervalEdit, timeoutEdit, mailProgramEdit, ntServerEdit,
                                                      syncIntervalEdit})
        setBackColour(w, EditColour);

    setTabOrder(timeSyncBox, syncNowButton);
    setTabOrder(syncNowButton, ntServerOption);
    setTabOrder(ntServerOption, internetServerOption);
    setTabOrder(internetServerOption, ntServerEdit);
    setTabOrder(ntServerEdit, timeServerBox);
    setTabOrder(timeServerBox, syncIntervalEdit);
}

// Most signals used here also fire when code changes a control, so setting a value from the
// program takes the same store-and-apply path as a user's click. Code that wants to stay quiet has
// to block the signals, as onRemoveButtonClicked does.
void SettingsWindow::connectHandlers()
{
    connect(pageTabs, &QTabBar::currentChanged, this, [this] { onPageTabsClicked(); });

    // Uses toggled rather than clicked: it also reports setChecked from code, and it stays silent
    // when the state does not change.
    auto onClick = [this](QAbstractButton* b, void (SettingsWindow::*h)()) {
        connect(b, &QAbstractButton::toggled, this, [this, h] { (this->*h)(); });
    };
    onClick(checkOtherBox, &SettingsWindow::onCheckOtherBoxClicked);
    onClick(autoCheckBox, &SettingsWindow::onAutoCheckBoxClicked);
    onClick(autoLoadBox, &SettingsWindow::onAutoLoadBoxClicked);
    onClick(checkOnStartupBox, &SettingsWindow::onCheckOnStartupBoxClicked);
    onClick(smartCheckBox, &SettingsWindow::onSmartCheckBoxClicked);
    onClick(randomQuotesBox, &SettingsWindow::onRandomQuotesBoxClicked);
    onClick(alwaysShowBox, &SettingsWindow::onAlwaysShowBoxClicked);
    onClick(autoHideBox, &SettingsWindow::onAutoHideBoxClicked);
    onClick(sayDetailsBox, &SettingsWindow::onSayDetailsBoxClicked);
    onClick(timeSyncBox, &SettingsWindow::onTimeSyncBoxClicked);
    // Option buttons run their handler when they become selected.
    auto onSelect = [this](QRadioButton* b, void (SettingsWindow::*h)()) {
        // Choosing one option makes both buttons of the pair emit toggled, one with false and one
        // with true. Acting on true alone gives one handler run and one stored value per choice.
        connect(b, &QAbstractButton::toggled, this, [this, h](bool on) {
            if (on)
                (this->*h)();
        });
    };
    onSelect(localStoreOption, &SettingsWindow::onLocalStoreOptionClicked);
    onSelect(mailClientOption, &SettingsWindow::onMailClientOptionClicked);
    onSelect(ntServerOption, &SettingsWindow::onNtServerOptionClicked);
    onSelect(internetServerOption, &SettingsWindow::onInternetServerOptionClicked);
    connect(quoteIntervalSlider, &QSlider::valueChanged, this, [this] { onQuoteIntervalSliderChanged(); });

    connect(intervalEdit, &QLineEdit::textChanged, this, [this] { onIntervalEditChanged(); });
    connect(timeoutEdit, &QLineEdit::textChanged, this, [this] { onTimeoutEditChanged(); });
    connect(mailProgramEdit, &QLineEdit::textChanged, this, [this] { onMailProgramEditChanged(); });
    connect(ntServerEdit, &QLineEdit::textChanged, this, [this] { onNtServerEditChanged(); });
    connect(syncIntervalEdit, &QLineEdit::textChanged, this, [this] { onSyncIntervalEditChanged(); });
    // editTextChanged covers typing as well as picking a different entry. The activated signal
    // below adds the case where the user picks the entry already shown.
    connect(timeServerBox, &QComboBox::editTextChanged, this, [this] { onTimeServerBoxChanged(); });
    connect(timeServerBox, &QComboBox::activated, this, [this] { onTimeServerBoxClicked(); });
    // The index is captured by value, so each box reports its own number after the loop has ended.
    for (int i = 0; i < 9; ++i)
        connect(speechEdits[i], &QLineEdit::textChanged, this, [this, i] { onSpeechEditsChanged(i); });
    connect(speechDefaultsButton, &QPushButton::clicked, this, [this] { onSpeechDefaultsButtonClicked(); });
    connect(voiceBox, &QComboBox::currentIndexChanged, this, [this] { onVoiceBoxClicked(); });
    connect(characterSetupButton, &QPushButton::clicked, this, [this] { onCharacterSetupButtonClicked(); });
    connect(syncNowButton, &QPushButton::clicked, this, [this] { onSyncNowButtonClicked(); });
    connect(browseButton, &QPushButton::clicked, this, [this] { onBrowseButtonClicked(); });

    connect(accountBox, &QComboBox::currentIndexChanged, this, [this] { onAccountBoxClicked(); });
    connect(addButton, &QPushButton::clicked, this, [this] { onAddButtonClicked(); });
    connect(changeButton, &QPushButton::clicked, this, [this] { onChangeButtonClicked(); });
    connect(removeButton, &QPushButton::clicked, this, [this] { onRemoveButtonClicked(); });

    // These fields, and the speech boxes below, select their whole text when they get the focus;
    // eventFilter does it. For syncIntervalEdit the filter also starts the range check on leaving.
    for (QLineEdit* e : {mailProgramEdit, intervalEdit, timeoutEdit, ntServerEdit, syncIntervalEdit})
        e->installEventFilter(this);
    for (QLineEdit* e : speechEdits)
        e->installEventFilter(this);
}

// Handles three things for the watched controls: selecting the text on entry, checking the time
// interval on exit and clicks on the program picture. The focus events are observed and still
// reach the control.
bool SettingsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto* e = qobject_cast<QLineEdit*>(watched)) {
            // After the line edit's own focus handling, which may place the
            // cursor where the mouse went down.
            QMetaObject::invokeMethod(e, &QLineEdit::selectAll, Qt::QueuedConnection);
        }
    } else if (event->type() == QEvent::FocusOut && watched == syncIntervalEdit) {
        // Switching to another window (a message box, too) is no loss of focus
        // within the form.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Queued, so that the message box and the return of the focus come after Qt has finished
        // moving the focus, not in the middle of it.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            QMetaObject::invokeMethod(this, [this] { onSyncIntervalEditFocusOut(); }, Qt::QueuedConnection);
    } else if (event->type() == QEvent::MouseButtonRelease && watched == optionsPicture) {
        // A release of whichever mouse button counts. Returning true ends the event here, so the
        // label does not see it.
        onPictureClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- window ------------------------------------------------------------------

void SettingsWindow::onLoad()
{
    // The profile names in the order the profile list gives them; the list
    // is stable, so it is read once rather than once per name.
    try {
        // The collection counts from 1, so the loop runs up to and including Count. If reading
        // fails, the names added so far stay, and the window still opens; the box is editable, so
        // a profile can be typed in.
        const KeyedCollection<QString> profiles = ProgramSettings::EnumSubKeys(ProgramSettings::MapiProfilesPath);
        for (int32_t i = 1; i <= profiles.Count(); ++i)
            profileBox->addItem(profiles.Item(i));
    } catch (...) {
    }
}

// Minimising hides the window altogether. This is called from changeEvent on a change of window
// state, not on ordinary size changes.
void SettingsWindow::onResize()
{
    if (isMinimized())
        hide();
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Centres the window on its first showing only, so a place the user has moved it to survives
    // hiding and reopening. The frame size is used, title bar included: with a screen centre of
    // (959, 519) and a frame of 330 by 230, the corner goes to (794, 404).
    if (!m_placed) {
        m_placed = true;
        if (QScreen* s = screen())
            move(s->availableGeometry().center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
}

void SettingsWindow::changeEvent(QEvent* event)
{
    // The base class sees the event first; only then may onResize hide the window.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        onResize();
}

void SettingsWindow::closeEvent(QCloseEvent* event)
{
    // On the program's way out the window closes for real, and nothing is stored or reloaded.
    if (State.Exiting) {
        event->accept();
        return;
    }
    // profileBox has no change handler, so this is where its text is stored. During start-up the
    // write is skipped, since the box may not hold the stored name yet and would overwrite it.
    if (!State.StartingUp)
        ProgramSettings::WriteSetting(Setup, QStringLiteral("MAPIusername"), profileBox->currentText());
    // Runs after the profile name is written, so the reload can find the new one. This is also the
    // reload that SmartCheck waits for.
    loadSettings(QStringLiteral("QUICK"));
    hide();
    // Refusing the event keeps the window and its timers alive; it is merely hidden.
    event->ignore();
}

void SettingsWindow::onPageTabsClicked()
{
    // Counts from 1, so the index -1 that a tab bar gives for "no tab" becomes 0 and is ignored.
    // Tab index 2 becomes 3, passes the test and shows pagePanels[2].
    const int n = pageTabs->currentIndex() + 1;
    if (n >= 1 && n <= 5) {
        pagePanels[n - 1]->ZOrder(0);
        showOnlyPage(n - 1);
    }
}

// Gives the controls names and descriptions for screen readers, mostly taken from the label beside
// them. Needs the finished pages, since it reads tab texts and finds labels by object name.
void SettingsWindow::nameControls()
{
    // A plain top-level widget is otherwise read as a "filler", not a window.
    nb::setAccessibleRole(this, QAccessible::Window);
    for (int i = 0; i < int(pagePanels.size()); ++i)
        pagePanels[i]->widget()->setAccessibleName(pageTabs->tabText(i));
    // findChild also searches nested panels, so labels inside them are found. A misspelt or
    // renamed label raises no error; the field is just left without a name.
    auto byLabel = [this](const char* label, QWidget* field, const QString& description = QString()) {
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(label)))
            nb::nameByLabel(l, field, description);
    };
    byLabel("serverListLabel", accountBox);
    byLabel("serverLabel", serverField);
    byLabel("usernameLabel", userNameField);
    byLabel("profileLabel", profileBox);
    byLabel("timeoutLabel", timeoutEdit, QStringLiteral("seconds"));
    byLabel("intervalLabel", quoteIntervalSlider, QStringLiteral("low, medium, high"));
    byLabel("emailProgramLabel", mailProgramEdit);
    byLabel("currentCharLabel", characterNameLabel);
    byLabel("welcomeLabel", speechEdits[0]);
    byLabel("goodbyeLabel", speechEdits[1]);
    byLabel("oneMessageLabel", speechEdits[3]);
    byLabel("newMessagesLabel", speechEdits[4], QStringLiteral("before the number"));
    byLabel("timeServerLabel", ntServerEdit);
    byLabel("internetServerLabel", timeServerBox);
    byLabel("syncEveryLabel", syncIntervalEdit, QStringLiteral("minutes"));
    // The check box in front of the interval box is its label.
    intervalEdit->setAccessibleName(nb::labelName(autoCheckBox->text()));
    intervalEdit->setAccessibleDescription(QStringLiteral("minutes"));
    // The speech texts around "n" and "name" are read with their place.
    const QString messages = nb::labelName(QStringLiteral("n Messages :"));
    const QString details = nb::labelName(QStringLiteral("Details :"));
    // One visible label serves several boxes here, so each box gets the label's name plus its
    // place in the sentence to tell them apart.
    speechEdits[5]->setAccessibleName(messages + QStringLiteral(", after n"));
    byLabel("detailsLabel", speechEdits[6], QStringLiteral("before n"));
    speechEdits[7]->setAccessibleName(details + QStringLiteral(", between n and name"));
    speechEdits[8]->setAccessibleName(details + QStringLiteral(", after name"));
    // This hidden box and voiceBox have no label of their own, so their names are written out.
    speechEdits[2]->setAccessibleName(nb::labelName(QStringLiteral("No Messages")));
    voiceBox->setAccessibleName(QStringLiteral("Voice"));
    // The button's face shows "...", which tells a listener nothing.
    browseButton->setAccessibleName(QStringLiteral("Browse for the e-mail program"));
    // The program's icon only decorates the pages (the about window is also
    // in the tray menu, where a keyboard reaches it).
    nb::markDecorative(optionsPicture);
    nb::markDecorative(timeSyncPicture);
}

// `index` must be 0 to 4 and is not checked here; the constructor passes 0 and onPageTabsClicked
// tests the range first.
void SettingsWindow::showOnlyPage(int index)
{
    // The covered pages are hidden, not only stacked below: a covered page
    // must take no Tab stop, no key press and no place in the accessibility
    // tree. The page on top is shown before the others go, so the focus
    // moves onto it rather than out of the window.
    pagePanels[index]->widget()->setVisible(true);
    for (int i = 0; i < int(pagePanels.size()); ++i)
        if (i != index)
            pagePanels[i]->widget()->setVisible(false);
}

// ShowAbout is supplied from outside. While it is unset, a click on the picture does nothing.
void SettingsWindow::onPictureClicked()
{
    if (ShowAbout)
        ShowAbout();
}

// --- option controls: store first, then apply --------------------------------

void SettingsWindow::onCheckOtherBoxClicked()
{
    ProgramSettings::WriteSetting(Setup, QStringLiteral("CheckExtra"), QString::number(value(checkOtherBox)));
    const bool on = value(checkOtherBox) != 0;
    otherSourcePanel->setEnabled(on);
    profileBox->setEnabled(on);
    // setBackColour fixes the colour for enabled and disabled states alike, so the box would not
    // turn grey by itself. The colour is switched together with the enabled state.
    setBackColour(profileBox, on ? EditColour : ButtonFace);
}

void SettingsWindow::onLocalStoreOptionClicked()
{
    ProgramSettings::WriteSetting(Setup, QStringLiteral("ExtraType"), QStringLiteral("MAPI"));
}

void SettingsWindow::onMailClientOptionClicked()
{
    ProgramSettings::WriteSetting(Setup, QStringLiteral("ExtraType"), QStringLiteral("OUTLOOK"));
}

// Switches the one-minute timer as a whole. The number of minutes between checks is kept apart
// from it, in State.CheckInterval.
void SettingsWindow::onAutoCheckBoxClicked()
{
    ProgramSettings::WriteSetting(Setup, QStringLiteral("AutoCheck"), QString::number(value(autoCheckBox)));
    setTimerEnabled(checkTimer, value(autoCheckBox) != 0);
}

void SettingsWindow::onAutoLoadBoxClicked()
{
    ProgramSettings::WriteSetting(Setup, QStringLiteral("AutoStart"), QString::number(value(autoLoadBox)));
    // The setting keeps the tick, while the shortcut must exist or be gone to match it. Since
    // toggled also fires for changes made by code, ticking the box from the program creates the
    // shortcut too.
    if (value(autoLoadBox) == 0)
        AutostartEntry::RemoveStartupShortcut();
    else
        AutostartEntry::CreateStartupShortcut();
}

void SettingsWindow::onCheckOnStartupBoxClicked()
{
    ProgramSettings::WriteSetting(Setup, QStringLiteral("CheckOnStartup"), QString::number(value(checkOnStartupBox)));
}

void SettingsWindow::onSmartCheckBoxClicked()
{
    // SmartCheck follows at the next close of the window (the quick reload).
    ProgramSettings::WriteSetting(Setup, QStringLiteral("SmartCheck"), QString::number(value(smartCheckBox)));
}

// Starts a new wait with a random target from 0 up to one less than the interval: 60 gives 0 to
// 59, and 1 gives 0 each time. An interval of zero or less has no valid random range, so the
// target is simply 0.
void SettingsWindow::restartQuoteCountdown()
{
    State.QuoteMinutesCounted = 0;
    State.QuoteTargetMinutes = State.QuoteIntervalMinutes > 0
                             ? static_cast<int16_t>(QRandomGenerator::global()->bounded(int(State.QuoteIntervalMinutes)))
                             : 0;
}

// Turning quotes on draws a new target before the timer starts, so minutes counted in an earlier
// run do not shorten the first wait.
void SettingsWindow::onRandomQuotesBoxClicked()
{
    ProgramSettings::WriteSetting(Setup, QStringLiteral("RandomWisdom"), QString::number(value(randomQuotesBox)));
    if (value(randomQuotesBox) == 0) {
        setTimerEnabled(quoteTimer, false);
    } else {
        restartQuoteCountdown();
        setTimerEnabled(quoteTimer, true);
    }
}

// A higher position means a shorter interval: low is 60 minutes, medium 15, high 1. The countdown
// restarts so that a target drawn from the old interval, say 50, does not delay quotes after a
// move to high. The timer itself is left to the check box.
void SettingsWindow::onQuoteIntervalSliderChanged()
{
    ProgramSettings::WriteSetting(Setup, QStringLiteral("RandomWisdomInterval"), QString::number(quoteIntervalSlider->value()));
    switch (quoteIntervalSlider->value()) {
    case 1:
        State.QuoteIntervalMinutes = 60;
        break;
    case 2:
        State.QuoteIntervalMinutes = 15;
        break;
    case 3:
        State.QuoteIntervalMinutes = 1;
        break;
    default:
        break;
    }
    restartQuoteCountdown();
}

// This and the next two handlers store the tick and copy it to State, so code that reads State
// sees the change without a reload.
void SettingsWindow::onAlwaysShowBoxClicked()
{
    ProgramSettings::WriteSetting(Setup, QStringLiteral("AlwaysShow"), QString::number(value(alwaysShowBox)));
    State.AlwaysShow = value(alwaysShowBox) != 0;
}

void SettingsWindow::onAutoHideBoxClicked()
{
    ProgramSettings::WriteSetting(Setup, QStringLiteral("AutoHide"), QString::number(value(autoHideBox)));
    State.AutoHide = value(autoHideBox) != 0;
}

// The setting and the State flag are both called AutoTell, unlike the control; search for that
// name to find the uses.
void SettingsWindow::onSayDetailsBoxClicked()
{
    ProgramSettings::WriteSetting(Setup, QStringLiteral("AutoTell"), QString::number(value(sayDetailsBox)));
    State.AutoTell = value(sayDetailsBox) != 0;
}

void SettingsWindow::onTimeSyncBoxClicked()
{
    ProgramSettings::WriteSetting(Setup, QStringLiteral("TimeSyncEnable"), QString::number(value(timeSyncBox)));
    setTimerEnabled(timeSyncTimer, value(timeSyncBox) != 0);
}

// The field of the unused method is disabled but keeps its text, so switching back brings the
// earlier server name with it.
void SettingsWindow::onNtServerOptionClicked()
{
    ProgramSettings::WriteSetting(Setup, QStringLiteral("TimeSyncType"), QStringLiteral("NT"));
    ntServerEdit->setEnabled(true);
    timeServerBox->setEnabled(false);
}

void SettingsWindow::onInternetServerOptionClicked()
{
    ProgramSettings::WriteSetting(Setup, QStringLiteral("TimeSyncType"), QStringLiteral("Internet"));
    ntServerEdit->setEnabled(false);
    timeServerBox->setEnabled(true);
}

// --- text fields and buttons ---------------------------------------------------

void SettingsWindow::focusBackIfVisible(QWidget* w)
{
    // During the hidden load at start-up the focus is left alone.
    if (isVisible())
        w->setFocus(Qt::OtherFocusReason);
}

// Runs at each change of the text, so half-typed input must be bearable. An empty field is let
// through silently, which allows clearing it before typing; the last accepted value then stays in
// force. The upper limit of 10080 minutes is one week.
void SettingsWindow::onIntervalEditChanged()
{
    const auto r = nb::TextBoxNumber::check(intervalEdit->text(), 1, 10080);
    switch (r.verdict) {
    case nb::TextBoxNumber::Verdict::Empty:
        return;
    case nb::TextBoxNumber::Verdict::NotANumber:
        nb::MsgBox::show(QStringLiteral("<Interval> value must be numerical, between 1 and 10080!"),
                         nb::MsgBox::Exclamation, QStringLiteral("ERROR"), this);
        // The text stays for the user to correct, and neither State nor the stored setting
        // changes.
        focusBackIfVisible(intervalEdit);
        return;
    case nb::TextBoxNumber::Verdict::OutOfRange:
        nb::MsgBox::show(QStringLiteral("<Interval> value must be numerical, between 1 and 10080!"),
                         nb::MsgBox::Exclamation, QStringLiteral("ERROR"), this);
        // setText runs this handler again through textChanged. After an entry of 10081 the inner
        // call finds "10", accepts it, sets CheckInterval to 10 and stores it; then the outer call
        // goes on to return the focus.
        intervalEdit->setText(QStringLiteral("10"));
        focusBackIfVisible(intervalEdit);
        return;
    case nb::TextBoxNumber::Verdict::Accepted:
        State.CheckInterval = r.value;
        ProgramSettings::WriteSetting(Setup, QStringLiteral("Interval"), intervalEdit->text());
        return;
    }
}

// Works like onIntervalEditChanged with the limits 1 and 60 seconds. An entry of 75 is replaced by
// "10", and the nested run of this handler applies and stores that.
void SettingsWindow::onTimeoutEditChanged()
{
    const auto r = nb::TextBoxNumber::check(timeoutEdit->text(), 1, 60);
    switch (r.verdict) {
    case nb::TextBoxNumber::Verdict::Empty:
        return;
    case nb::TextBoxNumber::Verdict::NotANumber:
        nb::MsgBox::show(QStringLiteral("<Timeout> value must be numerical, between 1 and 60!"),
                         nb::MsgBox::Exclamation, QStringLiteral("ERROR"), this);
        focusBackIfVisible(timeoutEdit);
        return;
    case nb::TextBoxNumber::Verdict::OutOfRange:
        nb::MsgBox::show(QStringLiteral("<Timeout> value must be numerical, between 1 and 60!"),
                         nb::MsgBox::Exclamation, QStringLiteral("ERROR"), this);
        timeoutEdit->setText(QStringLiteral("10"));
        focusBackIfVisible(timeoutEdit);
        return;
    case nb::TextBoxNumber::Verdict::Accepted:
        // The setting is stored even when there is no POP3 control to take the new timeout.
        if (POP3)
            POP3->setTimeout(r.value);
        ProgramSettings::WriteSetting(Setup, QStringLiteral("Timeout"), timeoutEdit->text());
        return;
    }
}

// Stores the text at each change as it stands; whether such a program exists is not tested here.
void SettingsWindow::onMailProgramEditChanged()
{
    ProgramSettings::WriteSetting(Setup, QStringLiteral("MailProgram"), mailProgramEdit->text());
}

// The NT server goes under "TimeServer" and the Internet server under "TimeServerInternet", so one
// does not overwrite the other.
void SettingsWindow::onNtServerEditChanged()
{
    ProgramSettings::WriteSetting(Setup, QStringLiteral("TimeServer"), ntServerEdit->text());
}

// Stores without a range check, since typing "240" passes through "2", which lies below the
// minimum of 10. The check waits until the field loses the focus.
void SettingsWindow::onSyncIntervalEditChanged()
{
    ProgramSettings::WriteSetting(Setup, QStringLiteral("TimeSyncInterval"), syncIntervalEdit->text());
}

// Lets other code store the interval as shown when no textChanged signal has done so, for instance
// when the field was set while the handlers were not yet connected.
void SettingsWindow::SaveTimeSyncInterval()
{
    ProgramSettings::WriteSetting(Setup, QStringLiteral("TimeSyncInterval"), syncIntervalEdit->text());
}

// Accepts 10 to 10000, both included. Empty text, text that is no number and numbers too large for
// 16 bits, such as 40000, fail the conversion and get the same message. The refused text is left
// in the field.
void SettingsWindow::onSyncIntervalEditFocusOut()
{
    const auto v = nb::NumberText::toInt16(syncIntervalEdit->text());
    if (v.ok() && v.value >= 10 && v.value <= 10000)
        return;
    nb::MsgBox::show(QStringLiteral("Invalid Interval-value (10-10000)"), nb::MsgBox::Exclamation, QString(), this);
    // Getting the focus back also makes eventFilter select the text, so the next key typed
    // replaces the refused value.
    focusBackIfVisible(syncIntervalEdit);
}

void SettingsWindow::onTimeServerBoxChanged()
{
    ProgramSettings::WriteSetting(Setup, QStringLiteral("TimeServerInternet"), timeServerBox->currentText());
}

void SettingsWindow::onTimeServerBoxClicked()
{
    ProgramSettings::WriteSetting(Setup, QStringLiteral("TimeServerInternet"), timeServerBox->currentText());
}

// Updates the text in State and stores it under the box's number; box 4 writes "Speech4". Other
// indexes are ignored, which protects both arrays.
void SettingsWindow::onSpeechEditsChanged(int Index)
{
    if (Index < 0 || Index > 8)
        return;
    State.SpeechTexts[Index] = speechEdits[Index]->text();
    ProgramSettings::WriteSetting(Setup, QStringLiteral("Speech%1").arg(Index), speechEdits[Index]->text());
}

// No explicit save is needed: setText triggers onSpeechEditsChanged for a box whose text differs
// from the default, and that updates State and the setting.
void SettingsWindow::onSpeechDefaultsButtonClicked()
{
    for (int i = 0; i < 9; ++i)
        speechEdits[i]->setText(DefaultSpeech[i]);
}

void SettingsWindow::onVoiceBoxClicked()
{
    const int i = voiceBox->currentIndex();
    // Row -1 means that no voice is chosen, and without an Agent there is no character to change.
    // Both are ordinary states, so no message appears.
    if (i < 0 || !Agent)
        return;
    try {
        Agent->Characters().Item(QStringLiteral("Genie")).setLanguageID(i == 10 ? 1049 : 1033);
    } catch (const std::exception&) {
        // No character loaded: nothing to set.
    }
}

void SettingsWindow::onCharacterSetupButtonClicked()
{
    if (SetupCharacter)
        SetupCharacter();
}

void SettingsWindow::onSyncNowButtonClicked()
{
    if (SyncNow)
        SyncNow();
}

// Setting the text is enough to save the choice, because textChanged leads to
// onMailProgramEditChanged.
void SettingsWindow::onBrowseButtonClicked()
{
    mailProgramEdit->setText(
        FileChooser::BrowseForProgram(QStringLiteral("Select E-Mail Program"), mailProgramEdit->text(), this));
}

void SettingsWindow::LoadTimeServers()
{
    TimeSync::LoadTimeServers(*this);
}

// --- account group -------------------------------------------------------------

void SettingsWindow::onAccountBoxClicked()
{
    const int p = accountBox->currentIndex();
    // Row p stands for account p + 1: with three accounts, row 2 gives 3 and is still valid. The
    // upper test covers a moment in which the list has more rows than State.Accounts has entries.
    if (p >= 0 && p + 1 <= State.Accounts.Count()) {
        addButton->setEnabled(true);
        removeButton->setEnabled(true);
        changeButton->setEnabled(true);
        const Account& a = State.Accounts(p + 1);
        serverField->setText(a.Server);
        userNameField->setText(a.Username);
    } else {
        addButton->setEnabled(true);
        removeButton->setEnabled(false);
        changeButton->setEnabled(false);
    }
}

// The dialog gets the account list and State and does its own work on them; its result is not
// looked at here. exec returns once the dialog is closed.
void SettingsWindow::onAddButtonClicked()
{
    AccountDialog dlg(*this, State, *accountBox);
    dlg.descriptionEdit->setEnabled(true);
    dlg.includeBox->setChecked(true);
    dlg.exec();
}

void SettingsWindow::onChangeButtonClicked()
{
    const int p = accountBox->currentIndex();
    if (p < 0 || p + 1 > State.Accounts.Count())
        return;
    AccountDialog dlg(*this, State, *accountBox);
    // The description can be entered for a new account but is locked for an existing one.
    dlg.descriptionEdit->setEnabled(false);
    const Account& a = State.Accounts(p + 1);
    dlg.descriptionEdit->setText(a.Description);
    dlg.serverEdit->setText(a.Server);
    dlg.userNameEdit->setText(a.Username);
    dlg.passwordEdit->setText(a.Password);
    dlg.includeBox->setChecked(a.Include != 0);
    dlg.clearTextLabel->setVisible(a.SentInClear);
    dlg.exec();
}

// Removes the selected account from State.Accounts and from the list. Both removals must happen
// together: taking out account 2 of 3 turns the old account 3 into number 2, and its row moves
// from 2 to 1 with it.
void SettingsWindow::onRemoveButtonClicked()
{
    const int p = accountBox->currentIndex();
    if (p < 0 || p + 1 > State.Accounts.Count())
        return;
    State.Accounts.Remove(p + 1);
    {
        // The selection handler runs once, for the new first entry, below.
        const QSignalBlocker quiet(accountBox);
        accountBox->removeItem(p);
        // Removing a row can make the list select another one on its own. Resetting to -1 makes
        // sure that setCurrentIndex(0) below is a real change and emits its signal.
        accountBox->setCurrentIndex(-1);
    }
    if (accountBox->count() > 0) {
        accountBox->setCurrentIndex(0);
    } else {
        // With an empty list the index stays at -1 and no signal comes, so the fields and buttons
        // are reset by hand.
        serverField->clear();
        userNameField->clear();
        changeButton->setEnabled(false);
        removeButton->setEnabled(false);
    }
    // Saved at once, like an added or changed account: a removal kept only
    // in memory comes back after a log-out or a signal.
    if (!ProgramSettings::SaveAccounts(State))
        nb::MsgBox::show(ProgramSettings::NotSavedMessage, nb::MsgBox::Exclamation, QStringLiteral("ERROR"), this);
}
