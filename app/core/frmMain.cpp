/*
 * Implements the main settings window, whose five tabbed pages cover mail accounts, options,
 * character, speech and time synchronisation. The constructor builds the pages, timers and service
 * objects, then connects the handlers and loads the profile names. From then on most handlers
 * follow one path: the new value of a control is written through modReg::WriteSetting and, where
 * it takes effect at once, passed on to the shared ProgramState, a timer or other controls.
 * Account handlers work on State.ServerList and the server combo box, which must stay in the same
 * order. Closing the window hides it and reloads the settings unless State.Exiting is set.
 */
#include "app/core/frmMain.h"

#include "runtime/forms/TwipsGeometry.h"
#include "app/clocksync/TimeSync.h"
#include "app/core/LoadSettings.h"
#include "app/core/ProgramIcons.h"
#include "app/core/ProgramState.h"
#include "app/core/RegistryKeys.h"
#include "app/core/frmServerSetup.h"
#include "app/core/mCmnDlg.h"
#include "app/core/modReg.h"
#include "app/core/modStartup.h"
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

// The section passed to each WriteSetting call below, so the values stored by the handlers end up
// together.
const QString Setup = QStringLiteral("Setup");

// Positions and sizes are in twips. The parent owns the new widget through Qt, so callers can keep
// plain pointers. The object name matters too: nameControls finds the labels by it.
template <typename W>
W* make(QWidget* parent, const QString& name, int left, int top, int width, int height)
{
    auto* w = new W(parent);
    w->setObjectName(name);
    nb::placeTwips(w, left, top, width, height);
    return w;
}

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

QPushButton* button(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                    int height = 330)
{
    auto* b = make<QPushButton>(parent, name, left, top, width, height);
    b->setText(text);
    return b;
}

QLabel* borderedLabel(QWidget* parent, const QString& name, int left, int top, int width)
{
    auto* l = make<QLabel>(parent, name, left, top, width, 285);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A QLabel fills no background by default; without this the colour given by setBackColour
    // would not show.
    l->setAutoFillBackground(true);
    return l;
}

QLabel* picture(QWidget* parent, const QString& name, int left, int top)
{
    // At 96 dpi a pixel is 15 twips, so 480 twips are 32 pixels, the size requested for the icon
    // below.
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

// Changes the timer only if its state differs from the wanted one. Starting a running QTimer would
// begin its interval anew, so a repeated "on" must leave it alone: a 60000 ms timer that has run
// for 40 seconds still fires 20 seconds later. A null timer is ignored.
void setTimerEnabled(QTimer* timer, bool on)
{
    if (!timer)
        return;
    if (on && !timer->isActive())
        timer->start();
    else if (!on && timer->isActive())
        timer->stop();
}

// Gives the box as the 1 or 0 that the handlers store as text.
int16_t frmMain::value(const QCheckBox* box)
{
    return box->isChecked() ? 1 : 0;
}

// Any nonzero number ticks the box, so 1 and -1 both count as on. Once the handlers are connected,
// a real change of state also runs the handler of the box, which stores the setting again.
void frmMain::setValue(QCheckBox* box, int16_t v)
{
    box->setChecked(v != 0);
}

// The order of the steps in the body matters. All five build functions must have run before
// nameControls and connectHandlers, because both use the controls that those functions create.
frmMain::frmMain(ProgramState& state, QWidget* parent)
    : QWidget(parent)
    , State(state)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Tamblix E-Mail Checker"));
    // Fixed single border with a minimise button and no maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    QFont f = font();
    f.setPointSizeF(7.5);
    setFont(f);
    setFixedSize(nb::Twips::toPixelsX(4890), nb::Twips::toPixelsY(2955));

    TabStrip1 = make<QTabBar>(this, QStringLiteral("TabStrip1"), 120, 60, 4650, 345);
    TabStrip1->setExpanding(false);
    TabStrip1->setDrawBase(false);
    TabStrip1->setUsesScrollButtons(false);
    // Five tabs fit the fixed width only with the classic narrow padding.
    TabStrip1->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 2px 5px; margin-right: 1px; border: 1px solid palette(mid); border-bottom: none;"
        " border-top-left-radius: 3px; border-top-right-radius: 3px; background: palette(button); }"
        "QTabBar::tab:selected { background: palette(window); margin-top: 0px; }"
        "QTabBar::tab:!selected { margin-top: 2px; }"));
    // The order of these names must match the Glimmet indexes and the build calls below, since the
    // index of the current tab picks the panel.
    for (const char* t : {"Mail Accounts", "Options", "Character", "Speech", "TimeSync"})
        TabStrip1->addTab(QString::fromLatin1(t));

    // All five panels share one rectangle, so stacking and visibility alone decide which page is
    // seen.
    for (int i = 0; i < 5; ++i) {
        Glimmet[i] = std::make_unique<GlimmetPanel>(this, QStringLiteral("Glimmet%1").arg(i),
                                                    QStringLiteral(":/nimbrelle/forms/frmMain.Glimmet%1.bag").arg(i));
        nb::placeTwips(Glimmet[i]->widget(), 157, 405, 4575, 2415);
    }
    buildMailAccounts(Glimmet[0]->widget());
    buildOptions(Glimmet[1]->widget());
    buildCharacter(Glimmet[2]->widget());
    buildSpeech(Glimmet[3]->widget());
    buildTimeSync(Glimmet[4]->widget());
    // Page 0 on top; the tab strip switches afterwards.
    for (int i = 4; i >= 0; --i)
        Glimmet[i]->ZOrder(0);
    showOnlyPage(0);
    nameControls();

    // Creates a timer owned by the window but does not start it. Handlers such as
    // chkAutoCheck_Click start and stop theirs through setTimerEnabled.
    auto timer = [this](const QString& name, int ms) {
        auto* t = new QTimer(this);
        t->setObjectName(name);
        t->setInterval(ms);
        return t;
    };
    Timer = timer(QStringLiteral("Timer"), 60000);
    tmrRandom = timer(QStringLiteral("tmrRandom"), 60000);
    tmrSilly = timer(QStringLiteral("tmrSilly"), 4000);
    tmrTimeSync = timer(QStringLiteral("tmrTimeSync"), 60000);
    wsTimeSync = new nb::Winsock(this);
    // Going through the setter keeps the owning m_clock and the plain Clock pointer in step.
    setClock(std::make_unique<nb::LinuxSystemClock>());

    auto pop3 = std::make_unique<nb::Pop3Client>();
    // 110 is the standard POP3 port. The timeout is a starting value, replaced when
    // txtTimeout_Change accepts a number.
    pop3->setPort(110);
    pop3->setTimeout(10);
    setPOP3(std::move(pop3));
    m_mapiSession = std::make_unique<nb::MapiSession>();
    MAPISession = m_mapiSession.get();
    m_mapiMessages = std::make_unique<nb::MapiMessages>();
    MAPIMessages = m_mapiMessages.get();

    // Connected only after the controls have their initial values; otherwise setting the slider
    // range or the preselected option buttons while building could already write settings.
    connectHandlers();
    TimeSync::Attach(*this);
    Form_Load();
}

frmMain::~frmMain() = default;

// The window owns the control, and Agent is a plain pointer to the same object. Replacing the
// control destroys the previous one, so a copy of the old Agent pointer must not be used
// afterwards. Passing null makes Agent null, which cmbVoiceID_Click allows for.
void frmMain::setAgent(std::unique_ptr<nb::AgentControl> control)
{
    m_agent = std::move(control);
    Agent = m_agent.get();
}

void frmMain::setClock(std::unique_ptr<nb::SystemClock> clock)
{
    m_clock = std::move(clock);
    Clock = m_clock.get();
}

// The new control keeps the port and timeout it arrives with; nothing is copied from the one it
// replaces. That is why the constructor sets both before handing its client over. A null control
// is allowed for in txtTimeout_Change.
void frmMain::setPOP3(std::unique_ptr<nb::Pop3Control> control)
{
    m_pop3 = std::move(control);
    POP3 = m_pop3.get();
}

void frmMain::setBackColour(QWidget* w, uint32_t ole)
{
    // System colours come from the desktop's palette, not the widget's own.
    const auto c = nb::OleColor::translate(ole);
    // A colour that cannot be translated leaves the palette of the widget as it was.
    if (!c)
        return;
    QPalette p = w->palette();
    // Two roles are needed because the widget types differ: line edits fill their field with Base,
    // labels their background with Window.
    p.setColor(QPalette::Base, *c);
    p.setColor(QPalette::Window, *c);
    // A drop-down list without typing is painted as a button.
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->isEditable())
        p.setColor(QPalette::Button, *c);
    w->setPalette(p);
}

void frmMain::buildMailAccounts(QWidget* page)
{
    label(page, QStringLiteral("lblServerList"), QStringLiteral("Server List :"), 120, 150, 1200);
    cmbServerList = make<QComboBox>(page, QStringLiteral("cmbServerList"), 1320, 120, 1860, 315);
    cmbServerList->setEditable(false);
    setBackColour(cmbServerList, ListColour);
    label(page, QStringLiteral("lblServer"), QStringLiteral("POP3-Server :"), 120, 510, 1200);
    // Despite the prefix, txtServer and txtUsername are labels the user cannot type into;
    // cmbServerList_Click fills them from the selected account.
    txtServer = borderedLabel(page, QStringLiteral("txtServer"), 1320, 480, 1860);
    label(page, QStringLiteral("lblUsername"), QStringLiteral("Username :"), 120, 870, 1200);
    txtUsername = borderedLabel(page, QStringLiteral("txtUsername"), 1320, 840, 1860);
    setBackColour(txtServer, EditColour);
    setBackColour(txtUsername, EditColour);
    cmdAdd = button(page, QStringLiteral("cmdAdd"), QStringLiteral("&Add"), 3300, 105, 1155);
    cmdChange = button(page, QStringLiteral("cmdChange"), QStringLiteral("&Change"), 3300, 465, 1155);
    cmdRemove = button(page, QStringLiteral("cmdRemove"), QStringLiteral("&Remove"), 3300, 825, 1155);
    // No account is selected yet, so there is nothing to change or remove. cmbServerList_Click
    // enables both buttons once an entry with a matching account is current.
    cmdRemove->setEnabled(false);
    cmdChange->setEnabled(false);
    chkExtra = check(page, QStringLiteral("chkExtra"), QStringLiteral("Check Other"), 120, 1230, 1600);

    fraMAPI = std::make_unique<GlimmetPanel>(page, QStringLiteral("fraMAPI"), QStringLiteral(":/nimbrelle/forms/frmMain.fraMAPI.bag"));
    nb::placeTwips(fraMAPI->widget(), 120, 1500, 4335, 810);
    QWidget* fra = fraMAPI->widget();
    // Radio buttons with the same parent exclude each other by default, so these two form one
    // choice because both are children of the fraMAPI panel.
    optMAPI = make<QRadioButton>(fra, QStringLiteral("optMAPI"), 120, 120, 1560, 255);
    optMAPI->setText(QStringLiteral("Check MAPI"));
    optOutlook = make<QRadioButton>(fra, QStringLiteral("optOutlook"), 120, 435, 1560, 255);
    optOutlook->setText(QStringLiteral("Check Outlook"));
    optMAPI->setChecked(true);
    label(fra, QStringLiteral("lblProfile"), QStringLiteral("Profile :"), 1800, 150, 600);
    txtMAPIusername = make<QComboBox>(fra, QStringLiteral("txtMAPIusername"), 2460, 120, 1755, 315);
    txtMAPIusername->setEditable(true);
    // A typed profile name stays in the edit field; NoInsert keeps the Enter key from adding it to
    // the list.
    txtMAPIusername->setInsertPolicy(QComboBox::NoInsert);

    // The order is a chain in which each call starts from the widget the previous one ended with.
    // A control inserted in the middle needs the link before it and the link after it adjusted.
    setTabOrder(cmbServerList, cmdAdd);
    setTabOrder(cmdAdd, cmdChange);
    setTabOrder(cmdChange, cmdRemove);
    setTabOrder(cmdRemove, chkExtra);
    setTabOrder(chkExtra, optMAPI);
    setTabOrder(optMAPI, optOutlook);
    setTabOrder(optOutlook, txtMAPIusername);
}

void frmMain::buildOptions(QWidget* page)
{
    chkAutoCheck = check(page, QStringLiteral("chkAutoCheck"), QStringLiteral("AutoCheck Every"), 120, 135, 1695);
    txtInterval = edit(page, QStringLiteral("txtInterval"), 1830, 120, 420);
    label(page, QStringLiteral("lblMinutes"), QStringLiteral("minutes"), 2310, 150, 615);
    label(page, QStringLiteral("lblTimeout"), QStringLiteral("POP3-Server Timeout"), 120, 480, 1650);
    txtTimeout = edit(page, QStringLiteral("txtTimeout"), 1800, 450, 450);
    label(page, QStringLiteral("lblSeconds"), QStringLiteral("seconds"), 2310, 480, 615);
    chkAutoStart = check(page, QStringLiteral("chkAutoStart"), QStringLiteral("AutoLoad On Startup"), 120, 810, 2200);
    chkCheckOnStart =
        check(page, QStringLiteral("chkCheckOnStart"), QStringLiteral("Check Mail On Startup"), 120, 1080, 2200);
    chkCheckCon = check(page, QStringLiteral("chkCheckCon"), QStringLiteral("Smart Online-Check"), 120, 1350, 2200);
    chkRandomWisdom = check(page, QStringLiteral("chkRandomWisdom"), QStringLiteral("Random Quotes"), 2940, 135, 1590);

    fraRandom = std::make_unique<GlimmetPanel>(page, QStringLiteral("fraRandom"), QStringLiteral(":/nimbrelle/forms/frmMain.fraRandom.bag"));
    nb::placeTwips(fraRandom->widget(), 2940, 450, 1515, 1020);
    QWidget* fra = fraRandom->widget();
    auto* lblInterval = label(fra, QStringLiteral("lblInterval"), QStringLiteral("Interval"), 60, 60, 1395);
    lblInterval->setAlignment(Qt::AlignCenter);
    sliRandom = make<QSlider>(fra, QStringLiteral("sliRandom"), 150, 330, 1215, 330);
    sliRandom->setOrientation(Qt::Horizontal);
    // The positions 1, 2 and 3 belong to the captions low, medium and high below; sliRandom_Change
    // turns them into intervals.
    sliRandom->setRange(1, 3);
    sliRandom->setPageStep(1);
    sliRandom->setTickPosition(QSlider::TicksBelow);
    sliRandom->setTickInterval(1);
    sliRandom->setValue(1);
    label(fra, QStringLiteral("lblLow"), QStringLiteral("low"), 45, 690, 420)->setAlignment(Qt::AlignLeft);
    label(fra, QStringLiteral("lblMedium"), QStringLiteral("medium"), 435, 690, 645)->setAlignment(Qt::AlignCenter);
    label(fra, QStringLiteral("lblHigh"), QStringLiteral("high"), 1050, 690, 420)->setAlignment(Qt::AlignRight);

    Picture1 = picture(page, QStringLiteral("Picture1"), 2460, 900);
    // A QLabel has no click signal, so eventFilter has to catch the mouse release on the picture.
    Picture1->installEventFilter(this);

    label(page, QStringLiteral("lblEmailProgram"), QStringLiteral("External E-Mail Program :"), 120, 1650, 2500);
    txtEmailProgram = edit(page, QStringLiteral("txtEmailProgram"), 120, 1905, 3840);
    cmdBrowse = button(page, QStringLiteral("cmdBrowse"), QStringLiteral("..."), 4020, 1890, 435, 315);

    setTabOrder(chkAutoCheck, txtInterval);
    setTabOrder(txtInterval, txtTimeout);
    setTabOrder(txtTimeout, chkAutoStart);
    setTabOrder(chkAutoStart, chkCheckOnStart);
    setTabOrder(chkCheckOnStart, chkCheckCon);
    setTabOrder(chkCheckCon, chkRandomWisdom);
    setTabOrder(chkRandomWisdom, sliRandom);
    setTabOrder(sliRandom, txtEmailProgram);
    setTabOrder(txtEmailProgram, cmdBrowse);
}

void frmMain::buildCharacter(QWidget* page)
{
    label(page, QStringLiteral("lblCurrentChar"), QStringLiteral("Currently Selected Character :"), 120, 150, 2460);
    lblCharname = borderedLabel(page, QStringLiteral("lblCharname"), 2640, 120, 1815);
    lblCharname->setText(QStringLiteral("<None>"));
    lblCharname->setAlignment(Qt::AlignCenter);
    chkAlwaysShowAgent =
        check(page, QStringLiteral("chkAlwaysShowAgent"), QStringLiteral("Show Character On Startup"), 120, 600, 4000);
    chkAutoHideAgent = check(page, QStringLiteral("chkAutoHideAgent"),
                             QStringLiteral("Hide Character After Announcement"), 120, 900, 4000);
    chkAutoTell = check(page, QStringLiteral("chkAutoTell"), QStringLiteral("Say Message Details"), 120, 1200, 4000);
    cmdSetupChar =
        button(page, QStringLiteral("cmdSetupChar"), QStringLiteral("Character &Setup"), 120, 1740, 1800, 375);

    // The Tab key reaches the setup button before the check boxes, although it is drawn below
    // them.
    setTabOrder(cmdSetupChar, chkAlwaysShowAgent);
    setTabOrder(chkAlwaysShowAgent, chkAutoHideAgent);
    setTabOrder(chkAutoHideAgent, chkAutoTell);
}

// The array index is an identity, not a place on the page. Indexes 4 and 5 hold the text before
// and after the message count, and 6, 7 and 8 the text around the count and the name.
// txtSpeech_Change also builds the setting names Speech0 to Speech8 from the index, so renumbering
// the fields to follow the layout would attach stored texts to the wrong ones.
void frmMain::buildSpeech(QWidget* page)
{
    const int x = 1140;
    label(page, QStringLiteral("lblWelcome"), QStringLiteral("Welcome :"), 120, 150, 1000);
    txtSpeech[0] = edit(page, QStringLiteral("txtSpeech0"), x, 120, 3315);
    label(page, QStringLiteral("lblGoodbye"), QStringLiteral("Goodbye :"), 120, 510, 1000);
    txtSpeech[1] = edit(page, QStringLiteral("txtSpeech1"), x, 480, 3315);
    label(page, QStringLiteral("lbl1Message"), QStringLiteral("1 Message :"), 120, 870, 1000);
    txtSpeech[3] = edit(page, QStringLiteral("txtSpeech3"), x, 840, 3315);
    label(page, QStringLiteral("lblnMessages"), QStringLiteral("n Messages :"), 120, 1230, 1000);
    txtSpeech[4] = edit(page, QStringLiteral("txtSpeech4"), x, 1200, 1455);
    label(page, QStringLiteral("lblN1"), QStringLiteral("n"), 2640, 1230, 180)->setAlignment(Qt::AlignCenter);
    txtSpeech[5] = edit(page, QStringLiteral("txtSpeech5"), 2850, 1200, 1605);
    label(page, QStringLiteral("lblDetails"), QStringLiteral("Details :"), 120, 1590, 1000);
    txtSpeech[6] = edit(page, QStringLiteral("txtSpeech6"), x, 1560, 885);
    label(page, QStringLiteral("lblN2"), QStringLiteral("n"), 2040, 1590, 180)->setAlignment(Qt::AlignCenter);
    txtSpeech[7] = edit(page, QStringLiteral("txtSpeech7"), 2235, 1560, 885);
    label(page, QStringLiteral("lblName"), QStringLiteral("name"), 3135, 1590, 450)->setAlignment(Qt::AlignCenter);
    txtSpeech[8] = edit(page, QStringLiteral("txtSpeech8"), 3600, 1560, 855);
    // Index 2 exists but is hidden. It has to be created all the same, because loops here and in
    // connectHandlers and cmdDefSpeech_Click go through all nine fields.
    txtSpeech[2] = edit(page, QStringLiteral("txtSpeech2"), x, 1980, 1000);
    txtSpeech[2]->setVisible(false);
    cmdDefSpeech = button(page, QStringLiteral("cmdDefSpeech"), QStringLiteral("defaults"), 3555, 1950, 900, 330);

    cmbVoiceID = make<QComboBox>(page, QStringLiteral("cmbVoiceID"), 120, 1950, 2000, 315);
    cmbVoiceID->setEditable(false);
    // cmbVoiceID_Click works from the position in this list, not from the text, so the order of
    // the entries matters.
    for (const char* v : {"Adult Female #1", "Adult Female #2", "Adult Male #1", "Adult Male #2", "Adult Male #3",
                          "Adult Male #4", "Adult Male #5", "Adult Male #6", "Adult Male #7", "Adult Male #8",
                          "Naoko, Japanese"})
        cmbVoiceID->addItem(QString::fromLatin1(v));
    // Adding the first item to an empty combo box selects it, so the selection is cleared again.
    // An index of -1 means that no voice has been chosen.
    cmbVoiceID->setCurrentIndex(-1);
    cmbVoiceID->setVisible(false);

    for (int i : {0, 1, 3, 4, 5, 6, 7, 8, 2})
        setBackColour(txtSpeech[i], EditColour);
    setTabOrder(txtSpeech[0], txtSpeech[1]);
    setTabOrder(txtSpeech[1], txtSpeech[3]);
    setTabOrder(txtSpeech[3], txtSpeech[4]);
    setTabOrder(txtSpeech[4], txtSpeech[5]);
    setTabOrder(txtSpeech[5], txtSpeech[6]);
    setTabOrder(txtSpeech[6], txtSpeech[7]);
    setTabOrder(txtSpeech[7], txtSpeech[8]);
    setTabOrder(txtSpeech[8], cmdDefSpeech);
}

void frmMain::buildTimeSync(QWidget* page)
{
    chkSync = check(page, QStringLiteral("chkSync"), QStringLiteral("Enable Time Synchronisation"), 120, 150, 2800);
    cmdSyncNow = button(page, QStringLiteral("cmdSyncNow"), QStringLiteral("Synchronize Now"), 3000, 105, 1470);
    optNTsync = make<QRadioButton>(page, QStringLiteral("optNTsync"), 120, 510, 2000, 255);
    optNTsync->setText(QStringLiteral("NT-Server Sync"));
    optInternetSync = make<QRadioButton>(page, QStringLiteral("optInternetSync"), 2280, 510, 2000, 255);
    optInternetSync->setText(QStringLiteral("Internet Sync"));
    // Like the pair on the mail page, these buttons exclude each other through their common
    // parent, here the page itself.
    optInternetSync->setChecked(true);
    label(page, QStringLiteral("lblTimeServer"), QStringLiteral("NT-TimeServer :"), 120, 900, 1740);
    txtTimeServer = edit(page, QStringLiteral("txtTimeServer"), 1920, 870, 2535);
    // Both server fields start disabled. optNTsync_Click and optInternetSync_Click each enable the
    // field of their own type and disable the other.
    txtTimeServer->setEnabled(false);
    label(page, QStringLiteral("lblInternetServer"), QStringLiteral("Internet TimeServer :"), 120, 1260, 1740);
    cmbTimeServerList = make<QComboBox>(page, QStringLiteral("cmbTimeServerList"), 1920, 1230, 2535, 315);
    cmbTimeServerList->setEditable(true);
    cmbTimeServerList->setInsertPolicy(QComboBox::NoInsert);
    cmbTimeServerList->setEnabled(false);
    setBackColour(cmbTimeServerList, ListColour);
    label(page, QStringLiteral("lblSyncEvery"), QStringLiteral("Synchronize Time Every :"), 120, 1680, 1920);
    txtTimeSyncInterval = edit(page, QStringLiteral("txtTimeSyncInterval"), 2055, 1650, 525);
    // The starting value lies within the 10 to 10000 that txtTimeSyncInterval_LostFocus accepts.
    txtTimeSyncInterval->setText(QStringLiteral("240"));
    label(page, QStringLiteral("lblSyncMinutes"), QStringLiteral("minutes"), 2640, 1680, 700);
    Picture2 = picture(page, QStringLiteral("Picture2"), 3900, 1770);

    // The first three boxes sit on the Options page, so this function relies on buildOptions
    // having run before it.
    for (QWidget* w : std::initializer_list<QWidget*>{txtInterval, txtTimeout, txtEmailProgram, txtTimeServer,
                                                      txtTimeSyncInterval})
        setBackColour(w, EditColour);

    setTabOrder(chkSync, cmdSyncNow);
    setTabOrder(cmdSyncNow, optNTsync);
    setTabOrder(optNTsync, optInternetSync);
    setTabOrder(optInternetSync, txtTimeServer);
    setTabOrder(txtTimeServer, cmbTimeServerList);
    setTabOrder(cmbTimeServerList, txtTimeSyncInterval);
}

void frmMain::connectHandlers()
{
    connect(TabStrip1, &QTabBar::currentChanged, this, [this] { TabStrip1_Click(); });

    // Listening to toggled rather than clicked means that a box changed by code, for instance
    // through setValue, runs its handler just as one changed by the user does. Setting a box to
    // the state it already has emits nothing.
    auto onClick = [this](QAbstractButton* b, void (frmMain::*h)()) {
        connect(b, &QAbstractButton::toggled, this, [this, h] { (this->*h)(); });
    };
    onClick(chkExtra, &frmMain::chkExtra_Click);
    onClick(chkAutoCheck, &frmMain::chkAutoCheck_Click);
    onClick(chkAutoStart, &frmMain::chkAutoStart_Click);
    onClick(chkCheckOnStart, &frmMain::chkCheckOnStart_Click);
    onClick(chkCheckCon, &frmMain::chkCheckCon_Click);
    onClick(chkRandomWisdom, &frmMain::chkRandomWisdom_Click);
    onClick(chkAlwaysShowAgent, &frmMain::chkAlwaysShowAgent_Click);
    onClick(chkAutoHideAgent, &frmMain::chkAutoHideAgent_Click);
    onClick(chkAutoTell, &frmMain::chkAutoTell_Click);
    onClick(chkSync, &frmMain::chkSync_Click);
    // Option buttons run their handler when they become selected.
    auto onSelect = [this](QRadioButton* b, void (frmMain::*h)()) {
        // Choosing one button of a pair emits toggled twice, with false from the old choice and
        // true from the new one. Without the test both handlers would run, and the setting could
        // end up with the type that was just left.
        connect(b, &QAbstractButton::toggled, this, [this, h](bool on) {
            if (on)
                (this->*h)();
        });
    };
    onSelect(optMAPI, &frmMain::optMAPI_Click);
    onSelect(optOutlook, &frmMain::optOutlook_Click);
    onSelect(optNTsync, &frmMain::optNTsync_Click);
    onSelect(optInternetSync, &frmMain::optInternetSync_Click);
    connect(sliRandom, &QSlider::valueChanged, this, [this] { sliRandom_Change(); });

    connect(txtInterval, &QLineEdit::textChanged, this, [this] { txtInterval_Change(); });
    connect(txtTimeout, &QLineEdit::textChanged, this, [this] { txtTimeout_Change(); });
    connect(txtEmailProgram, &QLineEdit::textChanged, this, [this] { txtEmailProgram_Change(); });
    connect(txtTimeServer, &QLineEdit::textChanged, this, [this] { txtTimeServer_Change(); });
    connect(txtTimeSyncInterval, &QLineEdit::textChanged, this, [this] { txtTimeSyncInterval_Change(); });
    // Picking another entry from the list changes the edit text as well, so this handler and the
    // one for activated can both run for one choice. They write the same value, so the order does
    // not matter.
    connect(cmbTimeServerList, &QComboBox::editTextChanged, this, [this] { cmbTimeServerList_Change(); });
    connect(cmbTimeServerList, &QComboBox::activated, this, [this] { cmbTimeServerList_Click(); });
    // The index is captured by value, so each connection hands on the number of its own field.
    for (int i = 0; i < 9; ++i)
        connect(txtSpeech[i], &QLineEdit::textChanged, this, [this, i] { txtSpeech_Change(i); });
    connect(cmdDefSpeech, &QPushButton::clicked, this, [this] { cmdDefSpeech_Click(); });
    connect(cmbVoiceID, &QComboBox::currentIndexChanged, this, [this] { cmbVoiceID_Click(); });
    connect(cmdSetupChar, &QPushButton::clicked, this, [this] { cmdSetupChar_Click(); });
    connect(cmdSyncNow, &QPushButton::clicked, this, [this] { cmdSyncNow_Click(); });
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });

    // This signal also fires when code changes the current entry. Filling the list can therefore
    // run the handler, and cmdRemove_Click has to block it while it works.
    connect(cmbServerList, &QComboBox::currentIndexChanged, this, [this] { cmbServerList_Click(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdChange, &QPushButton::clicked, this, [this] { cmdChange_Click(); });
    connect(cmdRemove, &QPushButton::clicked, this, [this] { cmdRemove_Click(); });

    // eventFilter selects the whole text of these fields when they gain the focus; for
    // txtTimeSyncInterval it also notices when the focus leaves.
    for (QLineEdit* e : {txtEmailProgram, txtInterval, txtTimeout, txtTimeServer, txtTimeSyncInterval})
        e->installEventFilter(this);
    for (QLineEdit* e : txtSpeech)
        e->installEventFilter(this);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    // A focus-in event is not consumed: the selection is only queued, and the event goes on to the
    // field through the return at the end.
    if (event->type() == QEvent::FocusIn) {
        if (auto* e = qobject_cast<QLineEdit*>(watched)) {
            // After the line edit's own focus handling, which may place the
            // cursor where the mouse went down.
            QMetaObject::invokeMethod(e, &QLineEdit::selectAll, Qt::QueuedConnection);
        }
    } else if (event->type() == QEvent::FocusOut && watched == txtTimeSyncInterval) {
        // Switching to another window (a message box, too) is no loss of focus
        // within the form.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Queued because the handler may open a message box and move the focus back, which has to
        // wait until the current focus change is finished.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            QMetaObject::invokeMethod(this, [this] { txtTimeSyncInterval_LostFocus(); }, Qt::QueuedConnection);
    } else if (event->type() == QEvent::MouseButtonRelease && watched == Picture1) {
        // The button is not tested, so a release of any mouse button counts as a click. Returning
        // true ends the handling here, and the label itself does not see the event.
        Picture1_Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- window ------------------------------------------------------------------

void frmMain::Form_Load()
{
    // The profile names in the order the profile list gives them; the list
    // is stable, so it is read once rather than once per name.
    try {
        // Item counts from 1, so the loop runs up to and including Count. An exception of any kind
        // ends the reading without stopping the window: names added so far stay, and a profile can
        // still be typed into the editable box.
        const KeyedCollection<QString> profiles = modReg::EnumSubKeys(modReg::MapiProfilesPath);
        for (int32_t i = 1; i <= profiles.Count(); ++i)
            txtMAPIusername->addItem(profiles.Item(i));
    } catch (...) {
    }
}

// Turns minimising into hiding. changeEvent calls this on each change of the window state, and a
// restore passes through without effect because isMinimized is false by then.
void frmMain::Form_Resize()
{
    if (isMinimized())
        hide();
}

void frmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show centres the window; later ones keep the position it had. On a work area
    // of 1920 by 1040 at the origin, center() gives (959, 519), so a frame of 340 by 230 is moved
    // to (789, 404).
    if (!m_placed) {
        m_placed = true;
        if (QScreen* s = screen())
            move(s->availableGeometry().center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
}

void frmMain::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // With Exiting set the close goes through at once, and neither the profile name nor the reload
    // below is handled.
    if (State.Exiting) {
        event->accept();
        return;
    }
    // The profile box has no change handler of its own, so this is where its text gets stored. It
    // is skipped while the program is still starting up.
    if (!State.StartingUp)
        modReg::WriteSetting(Setup, QStringLiteral("MAPIusername"), txtMAPIusername->currentText());
    // Comes after the write above, so the new profile name is already in the settings when they
    // are read again.
    modReg::LoadSettings(State, *this, QStringLiteral("QUICK"));
    hide();
    // A close event arrives accepted; without ignore() Qt would carry on with closing the window
    // instead of leaving it hidden.
    event->ignore();
}

void frmMain::TabStrip1_Click()
{
    // Tabs are counted from 1 here. The Speech tab has index 3, so n is 4 and Glimmet[3] comes to
    // the front. A tab bar without a current tab reports -1, which gives 0 and fails the range
    // test.
    const int n = TabStrip1->currentIndex() + 1;
    if (n >= 1 && n <= 5) {
        Glimmet[n - 1]->ZOrder(0);
        showOnlyPage(n - 1);
    }
}

void frmMain::nameControls()
{
    // A plain top-level widget is otherwise read as a "filler", not a window.
    nb::setAccessibleRole(this, QAccessible::Window);
    // The accessible name of each page is taken from the tab with the same index.
    for (int i = 0; i < int(Glimmet.size()); ++i)
        Glimmet[i]->widget()->setAccessibleName(TabStrip1->tabText(i));
    // Looks the label up by the object name given when the page was built. A name that matches no
    // label is passed over without a message, so renaming a label there means changing it here
    // too.
    auto byLabel = [this](const char* label, QWidget* field, const QString& description = QString()) {
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(label)))
            nb::nameByLabel(l, field, description);
    };
    byLabel("lblServerList", cmbServerList);
    byLabel("lblServer", txtServer);
    byLabel("lblUsername", txtUsername);
    byLabel("lblProfile", txtMAPIusername);
    byLabel("lblTimeout", txtTimeout, QStringLiteral("seconds"));
    byLabel("lblInterval", sliRandom, QStringLiteral("low, medium, high"));
    byLabel("lblEmailProgram", txtEmailProgram);
    byLabel("lblCurrentChar", lblCharname);
    byLabel("lblWelcome", txtSpeech[0]);
    byLabel("lblGoodbye", txtSpeech[1]);
    byLabel("lbl1Message", txtSpeech[3]);
    byLabel("lblnMessages", txtSpeech[4], QStringLiteral("before the number"));
    byLabel("lblTimeServer", txtTimeServer);
    byLabel("lblInternetServer", cmbTimeServerList);
    byLabel("lblSyncEvery", txtTimeSyncInterval, QStringLiteral("minutes"));
    // The check box in front of the interval box is its label.
    txtInterval->setAccessibleName(nb::labelName(chkAutoCheck->text()));
    txtInterval->setAccessibleDescription(QStringLiteral("minutes"));
    // The speech texts around "n" and "name" are read with their place.
    const QString messages = nb::labelName(QStringLiteral("n Messages :"));
    const QString details = nb::labelName(QStringLiteral("Details :"));
    txtSpeech[5]->setAccessibleName(messages + QStringLiteral(", after n"));
    byLabel("lblDetails", txtSpeech[6], QStringLiteral("before n"));
    txtSpeech[7]->setAccessibleName(details + QStringLiteral(", between n and name"));
    txtSpeech[8]->setAccessibleName(details + QStringLiteral(", after name"));
    txtSpeech[2]->setAccessibleName(nb::labelName(QStringLiteral("No Messages")));
    cmbVoiceID->setAccessibleName(QStringLiteral("Voice"));
    cmdBrowse->setAccessibleName(QStringLiteral("Browse for the e-mail program"));
    Picture1->setAccessibleName(QStringLiteral("About Nimbrelle"));
    Picture2->setAccessibleName(QStringLiteral("Nimbrelle"));
}

void frmMain::showOnlyPage(int index)
{
    // The covered pages are hidden, not only stacked below: a covered page
    // must take no Tab stop, no key press and no place in the accessibility
    // tree. The page on top is shown before the others go, so the focus
    // moves onto it rather than out of the window.
    Glimmet[index]->widget()->setVisible(true);
    for (int i = 0; i < int(Glimmet.size()); ++i)
        if (i != index)
            Glimmet[i]->widget()->setVisible(false);
}

// ShowAbout is a hook that may be unset, in which case the click does nothing. cmdSetupChar_Click
// and cmdSyncNow_Click treat their hooks the same way.
void frmMain::Picture1_Click()
{
    if (ShowAbout)
        ShowAbout();
}

// --- option controls: store first, then apply --------------------------------

void frmMain::chkExtra_Click()
{
    modReg::WriteSetting(Setup, QStringLiteral("CheckExtra"), QString::number(value(chkExtra)));
    const bool on = value(chkExtra) != 0;
    fraMAPI->setEnabled(on);
    txtMAPIusername->setEnabled(on);
    // While the box is disabled it takes the button colour, so that it does not look open for
    // typing.
    setBackColour(txtMAPIusername, on ? EditColour : ButtonFace);
}

void frmMain::optMAPI_Click()
{
    modReg::WriteSetting(Setup, QStringLiteral("ExtraType"), QStringLiteral("MAPI"));
}

void frmMain::optOutlook_Click()
{
    modReg::WriteSetting(Setup, QStringLiteral("ExtraType"), QStringLiteral("OUTLOOK"));
}

void frmMain::chkAutoCheck_Click()
{
    modReg::WriteSetting(Setup, QStringLiteral("AutoCheck"), QString::number(value(chkAutoCheck)));
    setTimerEnabled(Timer, value(chkAutoCheck) != 0);
}

void frmMain::chkAutoStart_Click()
{
    modReg::WriteSetting(Setup, QStringLiteral("AutoStart"), QString::number(value(chkAutoStart)));
    // Since toggled also fires for changes made by code, ticking the box from a stored setting
    // creates the shortcut too, not just a click by the user.
    if (value(chkAutoStart) == 0)
        modStartup::RemoveStartupShortcut();
    else
        modStartup::CreateStartupShortcut();
}

void frmMain::chkCheckOnStart_Click()
{
    modReg::WriteSetting(Setup, QStringLiteral("CheckOnStartup"), QString::number(value(chkCheckOnStart)));
}

void frmMain::chkCheckCon_Click()
{
    // SmartCheck follows at the next close of the window (the quick reload).
    modReg::WriteSetting(Setup, QStringLiteral("SmartCheck"), QString::number(value(chkCheckCon)));
}

// Sets the count to zero and draws a new random target from 0 up to WisdomInterval - 1, because
// bounded excludes its upper limit. An interval of 60 gives 0 to 59, 15 gives 0 to 14, and 1 can
// only give 0. The test keeps a zero or negative interval away from bounded, which needs a
// positive limit; the target is then 0.
void frmMain::restartQuoteCountdown()
{
    State.WisdomCounter = 0;
    State.WisdomTarget = State.WisdomInterval > 0
                             ? static_cast<int16_t>(QRandomGenerator::global()->bounded(int(State.WisdomInterval)))
                             : 0;
}

void frmMain::chkRandomWisdom_Click()
{
    modReg::WriteSetting(Setup, QStringLiteral("RandomWisdom"), QString::number(value(chkRandomWisdom)));
    if (value(chkRandomWisdom) == 0) {
        setTimerEnabled(tmrRandom, false);
    } else {
        // The countdown is reset before the timer starts, so a count left over from an earlier run
        // is not continued.
        restartQuoteCountdown();
        setTimerEnabled(tmrRandom, true);
    }
}

// A higher slider position means a shorter interval: low gives 60, medium 15 and high 1. Another
// value would leave the interval as it was, but the slider range of 1 to 3 does not produce one.
void frmMain::sliRandom_Change()
{
    modReg::WriteSetting(Setup, QStringLiteral("RandomWisdomInterval"), QString::number(sliRandom->value()));
    switch (sliRandom->value()) {
    case 1:
        State.WisdomInterval = 60;
        break;
    case 2:
        State.WisdomInterval = 15;
        break;
    case 3:
        State.WisdomInterval = 1;
        break;
    default:
        break;
    }
    // The old target was drawn for the old interval and may be too large for the new one: a 45
    // drawn out of 60 lies outside the 0 to 14 that medium allows.
    restartQuoteCountdown();
}

void frmMain::chkAlwaysShowAgent_Click()
{
    modReg::WriteSetting(Setup, QStringLiteral("AlwaysShow"), QString::number(value(chkAlwaysShowAgent)));
    // State is updated at once here and in the next two handlers, so these choices do not wait for
    // the reload when the window closes.
    State.AlwaysShow = value(chkAlwaysShowAgent) != 0;
}

void frmMain::chkAutoHideAgent_Click()
{
    modReg::WriteSetting(Setup, QStringLiteral("AutoHide"), QString::number(value(chkAutoHideAgent)));
    State.AutoHide = value(chkAutoHideAgent) != 0;
}

void frmMain::chkAutoTell_Click()
{
    modReg::WriteSetting(Setup, QStringLiteral("AutoTell"), QString::number(value(chkAutoTell)));
    State.AutoTell = value(chkAutoTell) != 0;
}

void frmMain::chkSync_Click()
{
    modReg::WriteSetting(Setup, QStringLiteral("TimeSyncEnable"), QString::number(value(chkSync)));
    setTimerEnabled(tmrTimeSync, value(chkSync) != 0);
}

void frmMain::optNTsync_Click()
{
    modReg::WriteSetting(Setup, QStringLiteral("TimeSyncType"), QStringLiteral("NT"));
    txtTimeServer->setEnabled(true);
    cmbTimeServerList->setEnabled(false);
}

void frmMain::optInternetSync_Click()
{
    modReg::WriteSetting(Setup, QStringLiteral("TimeSyncType"), QStringLiteral("Internet"));
    txtTimeServer->setEnabled(false);
    cmbTimeServerList->setEnabled(true);
}

// --- text fields and buttons ---------------------------------------------------

void frmMain::focusBackIfVisible(QWidget* w)
{
    // During the hidden load at start-up the focus is left alone.
    if (isVisible())
        w->setFocus(Qt::OtherFocusReason);
}

// Runs on each edit, so half-typed numbers are judged as well. An empty box passes silently, which
// lets the user clear it before typing; the last accepted value then stays in force. Text that is
// not a number stays in the box after the message, while a number out of range is replaced by 10.
// Typing 20000 stores 2, 20, 200 and 2000 in turn; the last zero brings the message. The upper
// limit of 10080 minutes is 7 days.
void frmMain::txtInterval_Change()
{
    const auto r = nb::TextBoxNumber::check(txtInterval->text(), 1, 10080);
    switch (r.verdict) {
    case nb::TextBoxNumber::Verdict::Empty:
        return;
    case nb::TextBoxNumber::Verdict::NotANumber:
        nb::MsgBox::show(QStringLiteral("<Interval> value must be numerical, between 1 and 10080!"),
                         nb::MsgBox::Exclamation, QStringLiteral("ERROR"), this);
        focusBackIfVisible(txtInterval);
        return;
    case nb::TextBoxNumber::Verdict::OutOfRange:
        nb::MsgBox::show(QStringLiteral("<Interval> value must be numerical, between 1 and 10080!"),
                         nb::MsgBox::Exclamation, QStringLiteral("ERROR"), this);
        // setText emits textChanged, so this function is entered again before the call returns,
        // and that inner run accepts and stores the 10.
        txtInterval->setText(QStringLiteral("10"));
        focusBackIfVisible(txtInterval);
        return;
    case nb::TextBoxNumber::Verdict::Accepted:
        State.CheckInterval = r.value;
        // The setting keeps the text as typed, while State takes the parsed number.
        modReg::WriteSetting(Setup, QStringLiteral("Interval"), txtInterval->text());
        return;
    }
}

// Follows the same scheme as txtInterval_Change with a range of 1 to 60, but an accepted value
// goes straight to the POP3 control instead of State. Typing 75 first applies and stores 7; the 5
// then makes it out of range, and the box falls back to 10.
void frmMain::txtTimeout_Change()
{
    const auto r = nb::TextBoxNumber::check(txtTimeout->text(), 1, 60);
    switch (r.verdict) {
    case nb::TextBoxNumber::Verdict::Empty:
        return;
    case nb::TextBoxNumber::Verdict::NotANumber:
        nb::MsgBox::show(QStringLiteral("<Timeout> value must be numerical, between 1 and 60!"),
                         nb::MsgBox::Exclamation, QStringLiteral("ERROR"), this);
        focusBackIfVisible(txtTimeout);
        return;
    case nb::TextBoxNumber::Verdict::OutOfRange:
        nb::MsgBox::show(QStringLiteral("<Timeout> value must be numerical, between 1 and 60!"),
                         nb::MsgBox::Exclamation, QStringLiteral("ERROR"), this);
        txtTimeout->setText(QStringLiteral("10"));
        focusBackIfVisible(txtTimeout);
        return;
    case nb::TextBoxNumber::Verdict::Accepted:
        if (POP3)
            POP3->setTimeout(r.value);
        modReg::WriteSetting(Setup, QStringLiteral("Timeout"), txtTimeout->text());
        return;
    }
}

void frmMain::txtEmailProgram_Change()
{
    modReg::WriteSetting(Setup, QStringLiteral("MailProgram"), txtEmailProgram->text());
}

void frmMain::txtTimeServer_Change()
{
    modReg::WriteSetting(Setup, QStringLiteral("TimeServer"), txtTimeServer->text());
}

// Stores the text without checking it. A range test at this point would object to the first digit
// of a valid entry, such as the 2 of 240, so the test waits until the box loses the focus.
void frmMain::txtTimeSyncInterval_Change()
{
    modReg::WriteSetting(Setup, QStringLiteral("TimeSyncInterval"), txtTimeSyncInterval->text());
}

// Makes the same write as the change handler, for callers that need the current text stored
// without an edit having taken place.
void frmMain::SaveTimeSyncInterval()
{
    modReg::WriteSetting(Setup, QStringLiteral("TimeSyncInterval"), txtTimeSyncInterval->text());
}

// Reached through the queued call in eventFilter. The value is only read after a successful
// conversion, and both limits are included: 10 and 10000 pass, 9 and 10001 bring the message.
void frmMain::txtTimeSyncInterval_LostFocus()
{
    const auto v = nb::NumberText::toInt16(txtTimeSyncInterval->text());
    if (v.ok() && v.value >= 10 && v.value <= 10000)
        return;
    nb::MsgBox::show(QStringLiteral("Invalid Interval-value (10-10000)"), nb::MsgBox::Exclamation, QString(), this);
    // The text is left as it is for the user to correct; unlike in the two handlers above, no
    // default takes its place.
    focusBackIfVisible(txtTimeSyncInterval);
}

void frmMain::cmbTimeServerList_Change()
{
    modReg::WriteSetting(Setup, QStringLiteral("TimeServerInternet"), cmbTimeServerList->currentText());
}

void frmMain::cmbTimeServerList_Click()
{
    modReg::WriteSetting(Setup, QStringLiteral("TimeServerInternet"), cmbTimeServerList->currentText());
}

void frmMain::txtSpeech_Change(int Index)
{
    if (Index < 0 || Index > 8)
        return;
    // State and the stored setting are updated together, so a new text counts from the next time
    // State.Speech is read.
    State.Speech[Index] = txtSpeech[Index]->text();
    modReg::WriteSetting(Setup, QStringLiteral("Speech%1").arg(Index), txtSpeech[Index]->text());
}

// Storing is left to the signals: each text that really changes runs txtSpeech_Change, which
// updates State and the settings. Fields that already hold their default emit nothing.
void frmMain::cmdDefSpeech_Click()
{
    for (int i = 0; i < 9; ++i)
        txtSpeech[i]->setText(DefaultSpeech[i]);
}

void frmMain::cmbVoiceID_Click()
{
    // The index is -1 when the selection is cleared, and Agent may be null; in both cases there is
    // nothing to act on.
    const int i = cmbVoiceID->currentIndex();
    if (i < 0 || !Agent)
        return;
    try {
        Agent->Characters().Item(QStringLiteral("Genie")).setLanguageID(i == 10 ? 1049 : 1033);
    } catch (const std::exception&) {
        // No character loaded: nothing to set.
    }
}

void frmMain::cmdSetupChar_Click()
{
    if (SetupCharacter)
        SetupCharacter();
}

void frmMain::cmdSyncNow_Click()
{
    if (SyncNow)
        SyncNow();
}

void frmMain::cmdBrowse_Click()
{
    // The result goes straight into the box. If that changes the text, txtEmailProgram_Change
    // stores it.
    txtEmailProgram->setText(
        mCmnDlg::BrowseForProgram(QStringLiteral("Select E-Mail Program"), txtEmailProgram->text(), this));
}

void frmMain::LoadTimeServers()
{
    TimeSync::LoadTimeServers(*this);
}

// --- account group -------------------------------------------------------------

void frmMain::cmbServerList_Click()
{
    // The combo box counts from 0 and ServerList from 1, so position 2 stands for account 3. The
    // count test covers a position for which the list has no account.
    const int p = cmbServerList->currentIndex();
    if (p >= 0 && p + 1 <= State.ServerList.Count()) {
        cmdAdd->setEnabled(true);
        cmdRemove->setEnabled(true);
        cmdChange->setEnabled(true);
        const SList& a = State.ServerList(p + 1);
        txtServer->setText(a.Server);
        txtUsername->setText(a.Username);
    } else {
        // Without a matching account only adding is possible. The two labels are not touched here,
        // which is why cmdRemove_Click clears them itself.
        cmdAdd->setEnabled(true);
        cmdRemove->setEnabled(false);
        cmdChange->setEnabled(false);
    }
}

void frmMain::cmdAdd_Click()
{
    // The dialog lives on the stack and exec blocks until it is closed, so its fields can be
    // filled directly beforehand. It receives this window by reference and must not outlive it.
    frmServerSetup dlg(*this);
    dlg.txtDescription->setEnabled(true);
    dlg.chkInclude->setChecked(true);
    dlg.exec();
}

void frmMain::cmdChange_Click()
{
    const int p = cmbServerList->currentIndex();
    // Nothing selected, or a position without an account, ends the call before ServerList is read.
    if (p < 0 || p + 1 > State.ServerList.Count())
        return;
    frmServerSetup dlg(*this);
    // The description can be entered for a new account but is locked when an existing one is
    // changed.
    dlg.txtDescription->setEnabled(false);
    // All fields are copied into the dialog before exec, so this reference is no longer used once
    // the dialog is running and might alter the list.
    const SList& a = State.ServerList(p + 1);
    dlg.txtDescription->setText(a.Description);
    dlg.txtPOP3Server->setText(a.Server);
    dlg.txtUsername->setText(a.Username);
    dlg.txtPassword->setText(a.Password);
    dlg.chkInclude->setChecked(a.Include != 0);
    dlg.exec();
}

void frmMain::cmdRemove_Click()
{
    const int p = cmbServerList->currentIndex();
    if (p < 0 || p + 1 > State.ServerList.Count())
        return;
    // The account leaves the list before the combo box follows, and p + 1 converts the position to
    // the count from 1. With three accounts and position 1 selected, account 2 goes, and the old
    // account 3 moves up to match the combo entry that moves up.
    State.ServerList.Remove(p + 1);
    {
        // The selection handler runs once, for the new first entry, below.
        const QSignalBlocker quiet(cmbServerList);
        cmbServerList->removeItem(p);
        // Qt selects a neighbour when the current entry is removed, and that may already be
        // position 0. Selecting 0 below would then be no change and emit no signal, leaving the
        // removed account on display. Starting from -1 makes sure that the handler runs.
        cmbServerList->setCurrentIndex(-1);
    }
    if (cmbServerList->count() > 0) {
        cmbServerList->setCurrentIndex(0);
    } else {
        // With an empty combo box the index stays at -1 and no signal follows, so the labels and
        // buttons are reset by hand.
        txtServer->clear();
        txtUsername->clear();
        cmdChange->setEnabled(false);
        cmdRemove->setEnabled(false);
    }
}
