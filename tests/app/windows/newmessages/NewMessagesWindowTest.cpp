/*
 * Runs the new-messages window on a ProgramState filled with made-up mails and checks what the
 * table, the body view and the stored settings then hold. Messages go into the state first,
 * SetupForm() then builds the rows from them, and a click on a row brings up the body of its
 * record. Closing writes the geometry and the column widths, which a later window reads when it is
 * constructed. Stored lengths are in twips and widget sizes in pixels, so the checks convert
 * between the two.
 */
#include "app/program/ProgramState.h"
#include "app/windows/NewMessagesWindow.h"
#include "app/settings/ProgramSettings.h"
#include "runtime/component/TemporaryComponentRegistry.h"
#include "runtime/values/Twips.h"
#include "tests/support/TestSupport.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// Builds a record whose fields carry its number, so that a mixed-up row or column shows in a
// comparison: mail(2) comes from sender2, has size 2000 and the ID id2. The weekday does not
// follow the date, which these tests compare as plain text.
NewMessage mail(int i)
{
    NewMessage m;
    m.From = QStringLiteral("sender%1@example.org").arg(i);
    m.Subject = QStringLiteral("Subject %1").arg(i);
    m.Date = QStringLiteral("Mon, %1 Dec 2026 10:00:00 +0000").arg(i);
    m.Size = QString::number(1000 * i);
    m.AttachmentCount = QStringLiteral("?");
    m.Body = QStringLiteral("Body of message %1\nsecond line").arg(i);
    m.ID = QStringLiteral("id%1").arg(i);
    return m;
}

class FrmMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so the bodies can rely on
        // the directory and the library.
        ASSERT_TRUE(config.isValid());
        // Set before a window is built or a setting is read, so that stored values land in this
        // test's own directory and do not carry over from one test to the next.
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        ASSERT_TRUE(registry.registerLibraries(qEnvironmentVariable("NB_PLUGIN_DIR"), {QStringLiteral("zephcase")}));
    }
    // Creates the window on the first call and returns the same one afterwards. Tests can thus
    // store settings or change the state before the constructor reads them; those that use the
    // window member directly must have called open() first.
    NewMessagesWindow& open()
    {
        if (!window)
            window = std::make_unique<NewMessagesWindow>(state, [this] { ++normalIcons; });
        return *window;
    }
    // Numbering goes on from the records already there: after addMails(3), addMails(1) appends
    // number 4. Numbers therefore match the positions that Item() takes, which count from 1.
    void addMails(int n)
    {
        for (int i = 1; i <= n; ++i)
            state.NewMessages.Add(mail(state.NewMessages.Count() + 1));
    }
    static QString setting(const char* key) { return ProgramSettings::ReadSetting("Setup", QString::fromLatin1(key), "<none>"); }
    static int px(double twips) { return nb::Twips::toPixelsX(twips); }

    QTemporaryDir config;
    nb::TemporaryComponentRegistry registry;
    ProgramState state;
    // Declared after registry and state, so it is destroyed before them. It works on state and
    // hosts widgets whose classes come from the registered library.
    std::unique_ptr<NewMessagesWindow> window;
    // Counts how often the window ran the callback passed to it in open().
    int normalIcons = 0;
};

struct CaptionCase {
    int n;
    const char* caption;
};

// Combines the fixture with WithParamInterface, because TestWithParam would bring in
// ::testing::Test a second time.
class FrmMessagesCaption : public FrmMessagesTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(FrmMessagesCaption, UpperFrameCountsTheMessages)
{
    addMails(GetParam().n);
    open().SetupForm();
    EXPECT_EQ(window->topCaption(), QString::fromLatin1(GetParam().caption));
    EXPECT_EQ(window->messageList->rowCount(), GetParam().n);
}

// Zero takes the plural like three; just the count of one has its own wording.
INSTANTIATE_TEST_SUITE_P(Counts, FrmMessagesCaption,
                         ::testing::Values(CaptionCase{0, "There are 0 unread messages"},
                                           CaptionCase{1, "There is 1 unread message"},
                                           CaptionCase{3, "There are 3 unread messages"}));

TEST_F(FrmMessagesTest, ThreeContainersFrameTheListAndTheBody)
{
    addMails(2);
    NewMessagesWindow& w = open();
    w.SetupForm();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(w.hostsContainers());
    // The class is checked by its run-time name, so no header of the component library is needed.
    for (QWidget* c : {w.mainContainer, w.topContainer, w.bottomContainer})
        EXPECT_STREQ(c->metaObject()->className(), "zephContainers::ZephContainer");
    EXPECT_EQ(w.topContainer->parentWidget(), w.mainContainer);
    EXPECT_EQ(w.bottomContainer->parentWidget(), w.mainContainer);
    EXPECT_EQ(w.messageList->parentWidget(), w.topContainer);
    EXPECT_EQ(w.bodyView->parentWidget(), w.bottomContainer);
    // Stacked with equal heights, each child filling its frame below the caption bar.
    EXPECT_LT(w.topContainer->geometry().bottom(), w.bottomContainer->geometry().top());
    // Two pixels of tolerance allow for a height that does not divide evenly.
    EXPECT_NEAR(w.topContainer->height(), w.bottomContainer->height(), 2);
    EXPECT_GT(w.messageList->height(), w.topContainer->height() / 2);
    EXPECT_GT(w.messageList->y(), 0);
    EXPECT_EQ(w.topCaption(), QStringLiteral("There are 2 unread messages"));
}

TEST_F(FrmMessagesTest, RowsShowTheRecordsWithTheirKeys)
{
    addMails(3);
    open().SetupForm();
    QTableWidget* lv = window->messageList;
    ASSERT_EQ(lv->columnCount(), 5);
    QStringList headers;
    for (int c = 0; c < 5; ++c)
        headers << lv->horizontalHeaderItem(c)->text();
    // The extra parentheses keep the preprocessor from taking the commas of the list as further
    // macro arguments.
    EXPECT_EQ(headers, (QStringList{"From", "Subject", "Date", "Size", "Att.count"}));
    EXPECT_TRUE(lv->showGrid());
    EXPECT_EQ(lv->selectionBehavior(), QAbstractItemView::SelectRows);
    for (int r = 0; r < 3; ++r) {
        // Rows count from 0 and records from 1, so row 0 shows Item(1) and has the key K1.
        const NewMessage& m = state.NewMessages.Item(r + 1);
        EXPECT_EQ(window->rowKey(r), QStringLiteral("K%1").arg(r + 1));
        EXPECT_EQ(lv->item(r, 0)->text(), m.From);
        EXPECT_EQ(lv->item(r, 1)->text(), m.Subject);
        EXPECT_EQ(lv->item(r, 2)->text(), m.Date);
        EXPECT_EQ(lv->item(r, 3)->text(), m.Size);
        EXPECT_EQ(lv->item(r, 4)->text(), m.AttachmentCount);
    }
    // Filling the table does not open a message; the body stays empty until a row is clicked.
    EXPECT_TRUE(window->bodyView->toPlainText().isEmpty());
}

TEST_F(FrmMessagesTest, ClickingARowShowsItsBodyAlsoAfterReopening)
{
    addMails(3);
    NewMessagesWindow& w = open();
    w.SetupForm();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTableWidget* lv = w.messageList;
    // visualItemRect() gives viewport coordinates, so the click goes to the viewport and not to
    // the table itself. Row 1 stands for Item(2).
    const QRect cell = lv->visualItemRect(lv->item(1, 1));
    QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(w.bodyView->toPlainText(), state.NewMessages.Item(2).Body);

    // The same window object is closed, filled again and shown. SetupForm() must drop the body
    // shown before and end up with four rows, not add four to the three already there.
    w.close();
    state.NewMailPending = true;
    addMails(1);
    w.SetupForm();
    EXPECT_TRUE(w.bodyView->toPlainText().isEmpty());
    EXPECT_EQ(lv->rowCount(), 4);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // This time the click is in the first column, so the row decides which body appears and not
    // the cell.
    QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, lv->visualItemRect(lv->item(1, 0)).center());
    EXPECT_EQ(w.bodyView->toPlainText(), state.NewMessages.Item(2).Body);
    QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, lv->visualItemRect(lv->item(3, 0)).center());
    EXPECT_EQ(w.bodyView->toPlainText(), state.NewMessages.Item(4).Body);
    w.grab().save(nbtest::outputDir(QStringLiteral("messages")) + QStringLiteral("/messages.png"));
}

TEST_F(FrmMessagesTest, ARowWhoseRecordHasGoneShowsNothing)
{
    addMails(2);
    open().SetupForm();
    // SetupForm() is not run again, so the table still dates from the two messages while their
    // records are gone. The handler must cope with a record it cannot find.
    state.NewMessages.Clear();
    window->onMessageListItemClicked(1);
    EXPECT_TRUE(window->bodyView->toPlainText().isEmpty());
}

// Nothing stored yet: the default size, centred on the screen, and columns
// that show their headings and typical values whole.
TEST_F(FrmMessagesTest, FirstOpeningIsCentredAndReadable)
{
    // Values of everyday length in place of the short ones from mail(), since the column widths
    // are what is measured here.
    NewMessage m;
    m.From = QStringLiteral("Ann Smith");
    m.Subject = QStringLiteral("Minutes of Tuesday's meeting");
    m.Date = QStringLiteral("Tue, 15 Dec 2026 10:30:00 +0000");
    m.Size = QStringLiteral("1048576");
    m.AttachmentCount = QStringLiteral("?");
    state.NewMessages.Add(m);
    NewMessagesWindow& w = open();
    w.SetupForm();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.frameGeometry().size(), QSize(px(7000), nb::Twips::toPixelsY(4000)));
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // manhattanLength() adds the horizontal and the vertical distance, so 2 allows one pixel of
    // rounding in each direction.
    EXPECT_LE((w.frameGeometry().center() - centre).manhattanLength(), 2);
    QTableWidget* lv = w.messageList;
    for (int c = 0; c < 5; ++c) {
        SCOPED_TRACE(c);
        EXPECT_GE(lv->columnWidth(c), lv->horizontalHeader()->sectionSizeHint(c)) << "heading cut";
        // The 6 pixels stand for the space around the text in a cell; a column just as wide as the
        // text would still cut it off.
        EXPECT_GE(lv->columnWidth(c), lv->fontMetrics().horizontalAdvance(lv->item(0, c)->text()) + 6) << "value cut";
    }
    EXPECT_EQ(w.windowTitle(), QStringLiteral("New Messages"));
}

// A cell too narrow for its text shows the whole text as a tooltip; one that
// shows it whole has none.
TEST_F(FrmMessagesTest, CutOffCellsShowTheirTextAsATooltip)
{
    addMails(1);
    NewMessagesWindow& w = open();
    w.SetupForm();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTableWidget* lv = w.messageList;
    lv->setColumnWidth(0, 30);
    // Asks for the tooltip of a cell in the first row and returns its text, or an empty string if
    // none shows. QToolTip is shared by the whole program, so a tip left from the call before is
    // hidden first and waited out; otherwise it could be taken for the answer.
    auto tipAt = [&](int column) {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
        const QRect cell = lv->visualRect(lv->model()->index(0, column));
        QHelpEvent help(QEvent::ToolTip, cell.center(), lv->viewport()->mapToGlobal(cell.center()));
        // Delivered directly to the viewport, which spares the hover delay and a real mouse
        // position.
        QCoreApplication::sendEvent(lv->viewport(), &help);
        // A tip that is being taken down is gone within its fade.
        QTest::qWait(500);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(0), state.NewMessages.Item(1).From);
    EXPECT_EQ(tipAt(3), QString()) << "the size shows whole";
    lv->setColumnWidth(0, 400);
    EXPECT_EQ(tipAt(0), QString());
}

TEST_F(FrmMessagesTest, ClosingStoresTheGeometryAndAcknowledges)
{
    addMails(1);
    state.NewMailPending = true;
    NewMessagesWindow& w = open();
    w.SetupForm();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.messageList->setColumnWidth(1, 120);
    // setGeometry() places the window without its frame, while the stored values are those of the
    // framed window. The checks below therefore start from frameGeometry() and not from these
    // numbers.
    w.setGeometry(45, 30, 400, 300);
    w.close();
    EXPECT_FALSE(w.isVisible());
    // An ordinary close counts as having seen the mail: the pending mark is cleared and the
    // callback runs once.
    EXPECT_FALSE(state.NewMailPending);
    EXPECT_EQ(normalIcons, 1);
    EXPECT_EQ(setting("MesWinState"), QStringLiteral("0"));
    // Setting names count columns from 1, so column 1 of the table is stored as MesCol2W. Its 120
    // pixels become 1800 twips.
    EXPECT_EQ(setting("MesCol2W"), QString::number(nb::Twips::fromPixelsX(120)));
    EXPECT_EQ(setting("MesCol1W"), QString::number(nb::Twips::fromPixelsX(w.messageList->columnWidth(0))));
    EXPECT_EQ(setting("MesWidth"), QString::number(nb::Twips::fromPixelsX(w.frameGeometry().width())));
    EXPECT_EQ(setting("MesLeft"), QString::number(nb::Twips::fromPixelsX(w.frameGeometry().x())));
    EXPECT_EQ(setting("MesTop"), QString::number(nb::Twips::fromPixelsY(w.frameGeometry().y())));

    // Read back by the next load.
    NewMessagesWindow again(state, [] {});
    // The second window has been neither set up nor shown, so the stored values must be applied in
    // its constructor.
    EXPECT_EQ(again.messageList->columnWidth(1), 120);
    EXPECT_EQ(again.frameGeometry(), w.frameGeometry());
}

TEST_F(FrmMessagesTest, WhileExitingTheUnloadGoesThrough)
{
    state.NewMailPending = true;
    state.Exiting = true;
    NewMessagesWindow& w = open();
    w.show();
    // While the program is exiting, the unload is let through and still stores the geometry, but
    // it neither clears the pending mark nor runs the callback.
    EXPECT_TRUE(w.onUnload());
    EXPECT_TRUE(state.NewMailPending);
    EXPECT_EQ(normalIcons, 0);
    EXPECT_NE(setting("MesWidth"), QStringLiteral("<none>"));
}

// Stored values are kept as text, exactly as they go into the settings, so that entries which are
// not numbers can be tried as well.
struct StoredCase {
    const char* width;
    const char* left;
    const char* top;
    const char* height = nullptr; // nullptr: not stored
    // The outer size it must open at, in twips; 0: any.
    int openWidth = 0;
    int openHeight = 0;
};

class FrmMessagesStored : public FrmMessagesTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(FrmMessagesStored, OddStoredGeometryStillOpensOnAScreen)
{
    const StoredCase& c = GetParam();
    ProgramSettings::WriteSetting("Setup", "MesWidth", QString::fromLatin1(c.width));
    ProgramSettings::WriteSetting("Setup", "MesLeft", QString::fromLatin1(c.left));
    ProgramSettings::WriteSetting("Setup", "MesTop", QString::fromLatin1(c.top));
    if (c.height)
        ProgramSettings::WriteSetting("Setup", "MesHeight", QString::fromLatin1(c.height));
    // The same odd text serves as the width of the third column, which has index 2 in the table
    // and must not come out negative.
    ProgramSettings::WriteSetting("Setup", "MesCol3W", QString::fromLatin1(c.width));
    NewMessagesWindow& w = open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    bool onAScreen = false;
    // Touching one screen is enough here; the window need not lie wholly inside it.
    for (QScreen* s : QGuiApplication::screens())
        onAScreen = onAScreen || s->availableGeometry().intersects(w.frameGeometry());
    EXPECT_TRUE(onAScreen) << w.frameGeometry().x() << "," << w.frameGeometry().y();
    EXPECT_GT(w.width(), 0);
    EXPECT_GE(w.messageList->columnWidth(2), 0);
    // Never a sliver: a size too small to use opens at the default one.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    // Tolerance in pixels for the size comparisons below, not a measured frame width.
    const int frame = 8;
    // 1500 by 1200 twips, or 100 by 80 pixels, is the smallest size the window may open at; the
    // last case of the table stores just that and must get it back. On a screen smaller than this,
    // the available area is the limit.
    EXPECT_GE(w.frameGeometry().width(), std::min(px(1500), avail.width()));
    EXPECT_GE(w.frameGeometry().height(), std::min(nb::Twips::toPixelsY(1200), avail.height()));
    // The cases that give no expected size leave this at 0 and are held just to the general checks
    // above.
    if (c.openWidth) {
        EXPECT_NEAR(w.frameGeometry().width(), std::min(px(c.openWidth), avail.width()), frame);
    }
    if (c.openHeight) {
        EXPECT_NEAR(w.frameGeometry().height(), std::min(nb::Twips::toPixelsY(c.openHeight), avail.height()), frame);
    }
}

// Width and height are judged separately. A width of 15 twips is a single pixel and gives way to
// 7000, while 9000 stays although the height of -1 beside it is replaced by 4000.
INSTANTIATE_TEST_SUITE_P(Values, FrmMessagesStored,
                         ::testing::Values(StoredCase{"abc", "70000", "-40000"},   // not numbers / beyond 16 bits
                                           StoredCase{"7000.5", "32767", "32767"}, // far right and low
                                           StoredCase{"", "-32768", "0"},          // far left
                                           StoredCase{"-500", "1e9", "12.5.3"},
                                           // Negative, tiny and absurd sizes: the default size.
                                           StoredCase{"-7000", "0", "0", "-4000", 7000, 4000},
                                           StoredCase{"-32768", "0", "0", "1", 7000, 4000},
                                           StoredCase{"15", "300", "300", "15", 7000, 4000},
                                           StoredCase{"1e9", "0", "0", "-1e9", 7000, 4000},
                                           StoredCase{"99999999999", "0", "0", "abc", 7000, 4000},
                                           // A usable width is kept beside an unusable height.
                                           StoredCase{"9000", "0", "0", "-1", 9000, 4000},
                                           StoredCase{"1500", "0", "0", "1200", 1500, 1200}));

TEST_F(FrmMessagesTest, OuterContainerFollowsTheWindowNeverNegative)
{
    NewMessagesWindow& w = open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.resize(px(3000), nb::Twips::toPixelsY(2000));
    // The container is the outer size less 90 by 465 twips, which is 6 by 31 pixels. An outer
    // width of 3000 twips leaves 2910, or 194 pixels.
    EXPECT_EQ(w.mainContainer->width(), px(w.outerWidthTwips() - 90));
    EXPECT_EQ(w.mainContainer->height(), nb::Twips::toPixelsY(w.outerHeightTwips() - 465));
    w.resize(2, 10); // below 90 x 465 twips
    QTest::qWait(0);
    // Confirms that the desktop granted so small a window; with a larger one the zero sizes
    // expected below would not follow.
    ASSERT_LE(w.outerWidthTwips(), 90); // the smallest window the desktop allows
    ASSERT_LT(w.outerHeightTwips(), 465);
    // At 2 by 10 pixels, which is 30 by 150 twips, the subtraction would give -60 and -315, so the
    // size has to stop at 0.
    EXPECT_EQ(w.mainContainer->width(), 0);
    EXPECT_EQ(w.mainContainer->height(), 0);
}

TEST_F(FrmMessagesTest, MinimisedLeavesTheContainersRestoredSizesThem)
{
    NewMessagesWindow& w = open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QSize before = w.mainContainer->size();
    w.setWindowState(Qt::WindowMinimized);
    // A resize while minimised must leave the container alone. The new size is taken up on
    // restoring, so the change of window state has to trigger the layout even though no further
    // resize is requested.
    w.resize(w.width() + 50, w.height() + 40);
    EXPECT_EQ(w.mainContainer->size(), before);
    w.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(w.mainContainer->width(), px(w.outerWidthTwips() - 90));
}

} // namespace
