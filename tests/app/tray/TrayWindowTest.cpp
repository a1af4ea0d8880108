/*
 * Runs the tray window against a recording notification area and checks its icon changes, clicks
 * and menu items. The fixture replaces the window's outward calls with lambdas that write to a
 * log, so a test acts through a click or a menu item and then compares the log, the message boxes
 * caught and the icon shown. Clicks go through the window's icon object, so InitSystemTray has to
 * run before them. Menus and modal windows block the code that opens them, so such tests first set
 * up a timer that acts from inside the nested event loop and closes what was opened. ProgramState
 * is shared with the window: tests set it beforehand and read back what the window changed.
 */
#include "app/program/ProgramState.h"
#include "app/tray/TrayIcon.h"
#include "app/windows/AboutWindow.h"
#include "app/tray/TrayWindow.h"
#include "app/windows/HelpWindow.h"
#include "app/windows/NewMessagesWindow.h"
#include "runtime/component/TemporaryComponentRegistry.h"
#include "runtime/forms/MsgBoxInterceptor.h"
#include "runtime/values/Twips.h"
#include "tests/app/tray/RecordingArea.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class FrmDummyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test uses a window that
        // was not built.
        ASSERT_TRUE(config.isValid());
        // Set before the window is made, so that configuration paths Qt looks up through this
        // variable lead into the temporary folder.
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        ASSERT_TRUE(registry.registerLibraries(qEnvironmentVariable("NB_PLUGIN_DIR"), {QStringLiteral("zephcase")}));
        form = std::make_unique<TrayWindow>(state, area);
        // Logs the minutes as they stand at the moment of the call, which lets a test see whether
        // the window changed them beforehand.
        form->Calls.CheckMail = [this] { log << QStringLiteral("CheckMail %1").arg(state.CheckMinutes); };
        form->Calls.ExitProgram = [this] { log << QStringLiteral("ExitProgram"); };
        form->Calls.LaunchMailProgram = [this] { log << QStringLiteral("Launch"); };
        form->Calls.ShowSetup = [this] { log << QStringLiteral("Setup"); };
        form->Calls.ShowSpeak = [this] { log << QStringLiteral("Speak"); };
        form->Calls.StartSillyMode = [this] { log << QStringLiteral("SillyOn"); };
        form->Calls.StopSillyMode = [this] { log << QStringLiteral("SillyOff"); };
        form->Calls.ShowLastQuote = [this] { log << QStringLiteral("LastQuote"); };
        form->Calls.ShowQuoteList = [this] { log << QStringLiteral("QuoteList"); };
        // Answers from a flag that the test sets and writes nothing to the log, so the log holds
        // only the actions.
        form->Calls.CharacterVisible = [this] { return characterVisible; };
        form->Calls.CharacterStop = [this] { log << QStringLiteral("Stop"); };
        form->Calls.CharacterHide = [this] { log << QStringLiteral("Hide"); };
    }
    // The log and the visibility flag are declared below the window and would be destroyed before
    // it. Ending the window here keeps everything its callbacks use alive until it is gone.
    void TearDown() override { form.reset(); }

    // Needs an icon object, so InitSystemTray must have run. The message number is scaled to twips
    // as the icon expects; the call returns once the window has dealt with the event, which for a
    // menu means after it has closed.
    void click(int32_t msg) { form->Tray()->OwnerForm_MouseMove(0, 0, msg * nb::Twips::perPixelX(), 0); }
    // Finds the index of the shown icon among the window's five pictures by cache key, so it
    // matches the same icon and not a similar one. The result is -1 when none of them is shown.
    int pictureShown() const
    {
        for (int i = 0; i < 5; ++i)
            if (area.shown.hIcon.cacheKey() == form->trayPictures[i].cacheKey())
                return i;
        return -1;
    }
    // Runs `during` once the tray menu is up; polled, so it also runs inside
    // the menu's own loop.
    void whenPopupOpens(std::function<void(QWidget*)> during)
    {
        poll.setInterval(10);
        // The function is copied into the lambda because the timer fires after this method has
        // returned. What it captured by reference must still live then, so callers open the menu
        // within the same test.
        QObject::connect(&poll, &QTimer::timeout, [this, during] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                // Stopped before the call, since the function may run events of its own and a
                // further tick would start it a second time.
                poll.stop();
                during(popup);
            }
        });
        poll.start();
    }
    QTimer poll;

    QTemporaryDir config;
    nb::TemporaryComponentRegistry registry;
    ProgramState state;
    RecordingArea area;
    std::unique_ptr<TrayWindow> form;
    QStringList log;
    bool characterVisible = false;
};

TEST_F(FrmDummyTest, InitPutsTheIdleIconUp)
{
    form->InitSystemTray();
    ASSERT_NE(form->Tray(), nullptr);
    // The window is its own icon's owner, so mouse moves for the icon arrive at the window.
    EXPECT_EQ(form->Tray()->OwnerForm(), form.get());
    ASSERT_EQ(area.calls.size(), 1);
    EXPECT_EQ(area.calls[0].message, nb::NotificationArea::NIM_ADD);
    EXPECT_EQ(area.shown.tipText(), QStringLiteral("Nimbrelle is idle"));
    EXPECT_EQ(pictureShown(), 0);
}

// The method is matched as text in the test body, where anything other than Normal and Checking
// runs NewMailTrayIcon.
struct StateCase {
    const char* method;
    int16_t trayState;
    int picture;
    const char* tooltip;
};

class FrmDummyStates : public FrmDummyTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(FrmDummyStates, AddThenModifyShowsPictureAndTooltip)
{
    const StateCase& c = GetParam();
    form->InitSystemTray();
    // Drops the Add made by InitSystemTray, so that index 0 below is the first call of the change
    // under test.
    area.calls.clear();
    state.TrayState = c.trayState;
    const QString m = QString::fromLatin1(c.method);
    if (m == "Normal")
        form->NormalTrayIcon();
    else if (m == "Checking")
        form->CheckingTrayIcon();
    else
        form->NewMailTrayIcon();
    // A change is sent as Add and then Modify. With the icon in place the area refuses the Add,
    // and the Modify brings the new picture and tooltip.
    ASSERT_EQ(area.calls.size(), 2);
    EXPECT_EQ(area.calls[0].message, nb::NotificationArea::NIM_ADD);
    EXPECT_FALSE(area.calls[0].answer);
    EXPECT_EQ(area.calls[1].message, nb::NotificationArea::NIM_MODIFY);
    EXPECT_EQ(pictureShown(), c.picture);
    EXPECT_EQ(area.shown.tipText(), QString::fromLatin1(c.tooltip));
    EXPECT_EQ(form->Tray()->State(), 2);
}

// With Normal the tray state picks the picture: 0 gives picture 0, 3 gives 3 and 4 gives 4, the
// last two with the online text. Checking shows picture 1 even in state 4, so it doesn't follow
// the state.
INSTANTIATE_TEST_SUITE_P(
    Pictures, FrmDummyStates,
    ::testing::Values(StateCase{"Normal", 0, 0, "Nimbrelle is idle"}, StateCase{"Normal", 3, 3, "Nimbrelle is online"},
                      StateCase{"Normal", 4, 4, "Nimbrelle is online"},
                      StateCase{"Checking", 4, 1, "Checking for new mail..."},
                      StateCase{"NewMail", 0, 2, "You have new mail!"}));

TEST_F(FrmDummyTest, AStateChangePutsAVanishedIconBack)
{
    form->InitSystemTray();
    area.vanish();
    form->NewMailTrayIcon();
    EXPECT_TRUE(area.present);
    // The call before last is the Add. It succeeds here because the area had lost the icon, which
    // is why a change can't do with Modify alone.
    EXPECT_TRUE(area.calls[area.calls.size() - 2].answer);
    EXPECT_EQ(pictureShown(), 2);
}

TEST_F(FrmDummyTest, ChangesWithoutAnIconObjectOrPictureEndQuietly)
{
    form->NormalTrayIcon(); // before InitSystemTray
    EXPECT_TRUE(area.calls.isEmpty());
    form->InitSystemTray();
    state.TrayState = 7; // no such picture
    form->NormalTrayIcon();
    // Still the single Add of InitSystemTray: the pictures are numbered 0 to 4, and state 7 sends
    // nothing to the area.
    EXPECT_EQ(area.calls.size(), 1);
    form->RemoveSystemTray();
    EXPECT_EQ(form->Tray(), nullptr);
    EXPECT_FALSE(area.present);
    // The icon object is gone, so the count stays at 2, the first Add and the Remove.
    form->CheckingTrayIcon();
    EXPECT_EQ(area.calls.size(), 2);
    form->RemoveSystemTray(); // twice: nothing more
    EXPECT_EQ(area.calls.size(), 2);
}

TEST_F(FrmDummyTest, ExitFromTheMenuMayRemoveTheIcon)
{
    form->InitSystemTray();
    // Removes the icon from deep inside its own up event: the click opens the menu, the menu
    // triggers the item and the item calls this.
    form->Calls.ExitProgram = [this] {
        log << QStringLiteral("ExitProgram");
        form->RemoveSystemTray();
    };
    whenPopupOpens([&](QWidget* popup) {
        // Return triggers the active item, so the item has to be made active before the key is
        // sent.
        form->trayMenu->setActiveAction(form->exitAction);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    click(517);
    // Objects given to deleteLater wait for the event loop. Sending these events now makes such
    // deletions happen within the test, where a late use would show.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(log, QStringList{"ExitProgram"});
    EXPECT_EQ(form->Tray(), nullptr);
    EXPECT_FALSE(area.present);
}

TEST_F(FrmDummyTest, ASecondInitLeavesOneIconObjectListening)
{
    form->InitSystemTray();
    form->InitSystemTray(); // the icon is there: its Add is refused
    EXPECT_FALSE(area.calls.back().answer);
    nb::MsgBoxInterceptor boxes;
    click(514);
    // Two boxes would mean that the up event had reached the window twice.
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(FrmDummyTest, MenuHasEveryItemInOrder)
{
    QStringList top;
    // Separators are written as a dash, so their places are compared along with the items. The
    // texts keep the & that marks the access key, and Extra... is the entry of the submenu checked
    // below.
    for (QAction* a : form->trayMenu->actions())
        top << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(top, (QStringList{"&Help", "&About", "-", "Extra...", "-", "&Check Now", "-", "Show &Messages",
                                "&Launch MailProgram", "-", "&Setup", "-", "&Exit", "-", "Ca&ncel"}));
    QStringList extra;
    for (QAction* a : form->characterMenu->actions())
        extra << a->text();
    EXPECT_EQ(extra, (QStringList{"Let Character S&peak", "S&illy Mode", "Show &Last Quote", "Show All &Quotes"}));
    EXPECT_TRUE(form->sillyModeAction->isCheckable());
    EXPECT_FALSE(form->sillyModeAction->isChecked());
}

TEST_F(FrmDummyTest, EightItemsCarryTheirImages)
{
    const std::pair<QAction*, const char*> withImage[] = {
        {form->cancelAction, "CANCEL"}, {form->exitAction, "EXIT"},    {form->helpAction, "HELP"},    {form->aboutAction, "ABOUT"},
        {form->checkNowAction, "CHECK"}, {form->showMessagesAction, "VIEW"}, {form->launchAction, "LAUNCH"}, {form->setupAction, "SETUP"},
    };
    // Eight pictures for the eight items listed above.
    EXPECT_EQ(form->menuPictures.ImageCount(), 8);
    for (const auto& [a, key] : withImage) {
        SCOPED_TRACE(key);
        ASSERT_FALSE(a->icon().isNull());
        const QImage got = a->icon().pixmap(16, 16).toImage();
        // Looked up by key, so the order of the pictures in the list doesn't matter. The
        // comparison is by pixels at 16 by 16 and not by icon identity.
        const QImage want = form->menuPictures.Image(form->menuPictures.ItemIndex(QString::fromLatin1(key))).pixmap(16, 16).toImage();
        EXPECT_EQ(got, want);
    }
    // The submenu and its four items have no picture.
    for (QAction* a : {form->characterMenu->menuAction(), form->speakAction, form->sillyModeAction, form->lastQuoteAction,
                       form->allQuotesAction})
        EXPECT_TRUE(a->icon().isNull()) << a->text().toStdString();
}

TEST_F(FrmDummyTest, LeftClickWithoutNewMailSaysSo)
{
    form->InitSystemTray();
    nb::MsgBoxInterceptor boxes;
    click(513);
    click(514);
    // Down and up were both sent, and a single box shows that only one of them acts. The other
    // tests send 514 alone, so it is the up.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, QStringLiteral("You have no new messages!"));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Tamblix Nimbrelle"));
    EXPECT_EQ(boxes.last().icon(), nb::MsgBox::Information);
    // No messages window was created behind the box either.
    EXPECT_EQ(form->messagesIfLoaded(), nullptr);
}

TEST_F(FrmDummyTest, ClicksWhileTheBoxIsOpenAreDropped)
{
    form->InitSystemTray();
    int inner = 0;
    nb::MsgBoxInterceptor boxes([&](const nb::MsgBox::Box&) {
        // Clicks only for the first box. If a nested click did open another box, this keeps the
        // test from opening boxes without end.
        if (++inner == 1) {
            click(514); // arrives while the box is up
            click(517);
        }
        return nb::MsgBox::Ok;
    });
    click(514);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(FrmDummyTest, LeftClickWithNewMailOpensTheWindowWithoutWaiting)
{
    form->InitSystemTray();
    state.NewMailPending = true;
    state.NewMessages.Add(NewMessage{QString(), "a@example.org", "Hello", "today", "body", "12", "?", "id1"});
    form->NewMailTrayIcon();
    click(514);
    // Null until a messages window has been made, as the test without new mail shows.
    NewMessagesWindow* w = form->messagesIfLoaded();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    // The click has returned with the window still open, which a modal run would not allow.
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->rowKey(0), QStringLiteral("K1"));
    EXPECT_EQ(pictureShown(), 2); // until the window closes
    // Closing clears the pending mark and brings the idle picture back before close returns, so
    // the next click gets the box again.
    w->close();
    EXPECT_FALSE(state.NewMailPending);
    EXPECT_EQ(pictureShown(), 0);
    nb::MsgBoxInterceptor boxes;
    click(514);
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(FrmDummyTest, RightClickOpensTheMenuAndCancelDoesNothing)
{
    form->InitSystemTray();
    bool opened = false;
    whenPopupOpens([&](QWidget* popup) {
        opened = popup == form->trayMenu;
        click(514); // dropped: the menu runs inside the up event
        click(517);
        form->trayMenu->setActiveAction(form->cancelAction);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    nb::MsgBoxInterceptor boxes;
    click(516);
    // Stays in the menu's loop until the polled function chooses Cancel. The down before it opens
    // nothing.
    click(517);
    EXPECT_TRUE(opened);
    // The left click sent while the menu was open would have brought up a box had it been taken.
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(FrmDummyTest, CheckNowFromTheMenuRunsInsideTheClick)
{
    form->InitSystemTray();
    // Any value but 0 would do: the log line reads 0 because the item clears the minutes before it
    // calls CheckMail.
    state.CheckMinutes = 9;
    form->Calls.CheckMail = [this] {
        log << QStringLiteral("CheckMail %1").arg(state.CheckMinutes);
        click(517); // a click during the check is dropped
    };
    whenPopupOpens([&](QWidget* popup) {
        form->trayMenu->setActiveAction(form->checkNowAction);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    click(517);
    EXPECT_EQ(log, QStringList{"CheckMail 0"});
}

// The calls are the whole log expected after the item was triggered; an empty list means that
// nothing may be called.
struct MenuCase {
    const char* item;
    std::vector<const char*> calls;
};

class FrmDummyItems : public FrmDummyTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(FrmDummyItems, ItemCallsItsAction)
{
    // Finds the item by its object name and triggers it directly, so no menu has to be opened.
    QAction* a = form->findChild<QAction*>(QString::fromLatin1(GetParam().item));
    ASSERT_NE(a, nullptr);
    a->trigger();
    QStringList want;
    for (const char* c : GetParam().calls)
        want << QString::fromLatin1(c);
    EXPECT_EQ(log, want);
}

// The last quote item is silent here because no quote has been spoken yet; the next test sets a
// line and gets the call.
INSTANTIATE_TEST_SUITE_P(Actions, FrmDummyItems,
                         ::testing::Values(MenuCase{"checkNowAction", {"CheckMail 0"}}, MenuCase{"exitAction", {"ExitProgram"}},
                                           MenuCase{"launchAction", {"Launch"}}, MenuCase{"setupAction", {"Setup"}},
                                           MenuCase{"allQuotesAction", {"QuoteList"}},
                                           MenuCase{"lastQuoteAction", {}}, MenuCase{"cancelAction", {}}));

TEST_F(FrmDummyTest, LastQuoteOnlyAfterAQuoteWasSpoken)
{
    state.LastQuoteLine = 3;
    form->lastQuoteAction->trigger();
    EXPECT_EQ(log, QStringList{"LastQuote"});
}

TEST_F(FrmDummyTest, LaunchFailuresAreIgnored)
{
    form->Calls.LaunchMailProgram = [] { throw std::runtime_error("no program"); };
    // The error has to be caught inside the window's handler, or it would travel back through the
    // signal into trigger.
    EXPECT_NO_THROW(form->launchAction->trigger());
}

TEST_F(FrmDummyTest, SillyModeItemTogglesItsMark)
{
    // Triggering a checkable item flips its mark first, so the handler sees the new state: on
    // starts silly mode, off stops it.
    form->sillyModeAction->trigger();
    EXPECT_TRUE(form->sillyModeAction->isChecked());
    form->sillyModeAction->trigger();
    EXPECT_FALSE(form->sillyModeAction->isChecked());
    EXPECT_EQ(log, (QStringList{"SillyOn", "SillyOff"}));
    // Others end silly mode by clearing the mark; that is no choice of the item.
    form->sillyModeAction->setChecked(true);
    form->sillyModeAction->setChecked(false);
    // setChecked emits toggled but not triggered, so the log keeps its two entries.
    EXPECT_EQ(log.size(), 2);
}

TEST_F(FrmDummyTest, SpeakWithoutCharacter)
{
    nb::MsgBoxInterceptor boxes;
    form->speakAction->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, QStringLiteral("Agent is not loaded!"));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Error"));
    EXPECT_EQ(boxes.last().icon(), nb::MsgBox::Information);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(FrmDummyTest, SpeakHidesAHiddenCharacterAgainAfterwards)
{
    state.CharacterLoaded = true;
    characterVisible = false;
    form->speakAction->trigger();
    // Stop comes before Speak. Hide follows only when CharacterVisible answers false, so a
    // character that was on screen stays there.
    EXPECT_EQ(log, (QStringList{"Stop", "Speak", "Hide"}));
    log.clear();
    characterVisible = true;
    form->speakAction->trigger();
    EXPECT_EQ(log, (QStringList{"Stop", "Speak"}));
}

TEST_F(FrmDummyTest, ShowMessagesWithoutNewMail)
{
    nb::MsgBoxInterceptor boxes;
    form->showMessagesAction->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, QStringLiteral("You have no new messages!"));
    // The prompt is the one a left click gives, but the title differs.
    EXPECT_EQ(boxes.last().title, QStringLiteral("No New Mail"));
}

TEST_F(FrmDummyTest, ShowMessagesOpensTheWindowModally)
{
    form->InitSystemTray();
    state.NewMailPending = true;
    state.NewMessages.Add(NewMessage{QString(), "a@example.org", "Hello", "today", "body", "12", "?", "id1"});
    bool wasModal = false;
    // Polled: the containers process events while the window is being made.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Shown and taken as the modal window: showing processes events, so
        // the window may be visible a moment before it is modal.
        NewMessagesWindow* w = form->messagesIfLoaded();
        if (!w || !w->isVisible() || QApplication::activeModalWidget() != w)
            return;
        poll.stop();
        wasModal = w->isModal();
        w->close();
    });
    poll.start();
    // Returns only after the window has closed, so the timer must already be running.
    form->showMessagesAction->trigger();
    EXPECT_TRUE(wasModal);
    // The window object outlives its closing; it is only hidden.
    EXPECT_FALSE(form->messagesIfLoaded()->isVisible());
    EXPECT_FALSE(state.NewMailPending);
}

TEST_F(FrmDummyTest, HelpAndAboutOpenModally)
{
    for (QAction* item : {form->helpAction, form->aboutAction}) {
        QString shown;
        // The item blocks in the window's modal loop, so this waits for that loop to run, notes
        // the window's name and closes it.
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr);
            shown = w->objectName();
            w->close();
        });
        item->trigger();
        EXPECT_EQ(shown, item == form->helpAction ? QStringLiteral("HelpWindow") : QStringLiteral("AboutWindow"));
    }
}

TEST_F(FrmDummyTest, MenuPicture)
{
    // popup returns at once, unlike exec, so the test can go on and save a picture of the open
    // menu.
    form->trayMenu->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->trayMenu));
    EXPECT_TRUE(form->trayMenu->grab().save(nbtest::outputDir(QStringLiteral("tray")) + QStringLiteral("/menu.png")));
    form->trayMenu->close();
}

TEST(TrayPictures, FiveDistinctSixteenPixelPictures)
{
    ProgramState state;
    RecordingArea area;
    TrayWindow form(state, area);
    const QString out = nbtest::outputDir(QStringLiteral("tray"));
    // One row of 40 pixel cells: five tray pictures, then eight menu pictures, 520 pixels in all.
    // Tray pictures are doubled to 32 pixels; menu pictures keep 16 and start at 200, so the
    // second is drawn at 252.
    QImage sheet(5 * 40 + 8 * 40, 40, QImage::Format_ARGB32);
    sheet.fill(QColor(0xC8, 0xC8, 0xC8));
    QPainter p(&sheet);
    QList<QImage> seen;
    for (int i = 0; i < 5; ++i) {
        const QImage img = form.trayPictures[i].pixmap(16, 16).toImage();
        ASSERT_EQ(img.size(), QSize(16, 16));
        // Compares with the pictures before it, so by the end each pair has been compared once.
        for (const QImage& other : seen)
            EXPECT_NE(img, other) << "picture " << i;
        seen << img;
        p.drawImage(QRect(i * 40 + 4, 4, 32, 32), img);
    }
    for (int i = 0; i < 8; ++i)
        p.drawPixmap(QRect(200 + i * 40 + 12, 12, 16, 16), form.menuPictures.Image(i).pixmap(16, 16));
    // Painting has to be finished before the image is saved.
    p.end();
    EXPECT_TRUE(sheet.save(out + QStringLiteral("/tray-pictures.png")));
}

} // namespace
