// LastQuoteWindow and QuoteListWindow: what they show, how they load each other,
// their stored positions and the quote list's resize.
#include "app/character/LastQuoteWindow.h"
#include "app/character/QuoteListWindow.h"
#include "runtime/values/Twips.h"
#include "tests/app/character/extras/CharacterFixture.h"
#include "tests/support/TestSupport.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

// Drives both quote windows through `windows`, which loads, shows and unloads them, and reads the
// results from the widgets and from the stored settings. The text comes from the file made by
// writeQuotes, and state.LastQuoteLine picks the line for the last-quote window. Loading the list
// also loads the last-quote window, and closing the list takes that window down with it. A window
// reads its text and position when it loads, so a test that wants fresh values unloads it, calls
// settle() for the deferred work, and shows it again.
class QuoteWindowsTest : public CharacterFixture {
protected:
    // Gives the rows in order. The result is empty both for an unloaded list and for a loaded one
    // without rows.
    QStringList listed() const
    {
        QStringList out;
        if (QuoteListWindow* w = windows.quoteListIfLoaded())
            for (int i = 0; i < w->quoteList->count(); ++i)
                out << w->quoteList->item(i)->text();
        return out;
    }
};

TEST_F(QuoteWindowsTest, LastQuoteShowsTheLastSpokenQuoteAndStaysOnTop)
{
    writeQuotes("One\r\nTwo\r\n");
    // A line number in the file, counted from 1, so 2 selects "Two".
    state.LastQuoteLine = 2;
    windows.ShowLastQuote();
    LastQuoteWindow* w = windows.lastQuoteIfLoaded();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Characters Last Quote"));
    EXPECT_EQ(w->quoteView->toPlainText(), QStringLiteral("Two"));
    EXPECT_TRUE(w->quoteView->isReadOnly());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    // A fresh user has no stored position, so this is the default of 100 twips each way. Both
    // sides use the same conversion and agree at any screen resolution.
    EXPECT_EQ(w->pos(), QPoint(nb::Twips::toPixelsX(100), nb::Twips::toPixelsY(100)));

    // Shown again: not refreshed.
    state.LastQuoteLine = 1;
    // A refresh would now show "One". The same pointer and the old text prove that a loaded window
    // is only shown again.
    windows.ShowLastQuote();
    EXPECT_EQ(windows.lastQuoteIfLoaded(), w);
    EXPECT_EQ(w->quoteView->toPlainText(), QStringLiteral("Two"));
    w->grab().save(nbtest::outputDir(QStringLiteral("character")) + QStringLiteral("/LastQuoteWindow.png"));
}

TEST_F(QuoteWindowsTest, DoubleClickUnloadsAndStoresThePosition)
{
    writeQuotes("One\r\n");
    state.LastQuoteLine = 1;
    windows.ShowLastQuote();
    LastQuoteWindow* w = windows.lastQuoteIfLoaded();
    ASSERT_NE(w, nullptr);
    // At 15 twips per pixel these are exactly 100 and 60 pixels, so the trip to pixels and back
    // gives the same numbers in the store.
    w->move(nb::Twips::toPixelsX(1500), nb::Twips::toPixelsY(900));
    // The text box is a scroll area, which gets its mouse events through the viewport; a click
    // sent to the box itself would not take the real path.
    QTest::mouseDClick(w->quoteView->viewport(), Qt::LeftButton);
    EXPECT_EQ(windows.lastQuoteIfLoaded(), nullptr);
    EXPECT_EQ(stored(QStringLiteral("LastQuoteLeft")), QStringLiteral("1500"));
    EXPECT_EQ(stored(QStringLiteral("LastQuoteTop")), QStringLiteral("900"));
    settle();

    windows.ShowLastQuote();
    ASSERT_NE(windows.lastQuoteIfLoaded(), nullptr);
    EXPECT_EQ(windows.lastQuoteIfLoaded()->pos(), QPoint(nb::Twips::toPixelsX(1500), nb::Twips::toPixelsY(900)));
}

TEST_F(QuoteWindowsTest, StoredPositionThatCannotBeUsedGivesTheDefault)
{
    // Each row has one unusable half: no number, an empty text, a value beyond 32 bits, and one
    // beyond the range of a double. The usable half is 100, the default itself, so one expected
    // position fits all rows.
    const std::pair<const char*, const char*> cases[] = {
        {"abc", "100"}, {"", "100"}, {"100", "99999999999"}, {"1e400", "100"}};
    for (const auto& [left, top] : cases) {
        store(QStringLiteral("LastQuoteLeft"), QString::fromLatin1(left));
        store(QStringLiteral("LastQuoteTop"), QString::fromLatin1(top));
        windows.ShowLastQuote();
        ASSERT_NE(windows.lastQuoteIfLoaded(), nullptr);
        EXPECT_EQ(windows.lastQuoteIfLoaded()->pos(), QPoint(nb::Twips::toPixelsX(100), nb::Twips::toPixelsY(100)))
            << left << " " << top;
        // Without the unload the next pass would find the window loaded and never read its row.
        // Unloading also writes the window's own position, which is why each pass stores its
        // values afterwards.
        windows.UnloadLastQuote();
        settle();
    }
}

// A place on no screen (a screen since removed): the window comes back whole
// onto the nearest screen, at the edge it was beyond.
TEST_F(QuoteWindowsTest, StoredPositionOffEveryScreenComesBackOntoTheNearest)
{
    // The expected edges are those of the primary screen, which the cases take to be the nearest
    // one.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* left;
        const char* top;
        bool atLeft, atTop, atRight, atBottom;
    };
    // At 15 twips per pixel, -90000 lies 6000 pixels before the origin and 900000 lies 60000
    // pixels after it. The last row is beyond two edges at once, so both directions have to be
    // corrected.
    const Case cases[] = {{"-90000", "100", true, false, false, false},
                          {"900000", "100", false, false, true, false},
                          {"100", "-90000", false, true, false, false},
                          {"900000", "900000", false, false, true, true}};
    for (const Case& c : cases) {
        store(QStringLiteral("LastQuoteLeft"), QString::fromLatin1(c.left));
        store(QStringLiteral("LastQuoteTop"), QString::fromLatin1(c.top));
        windows.ShowLastQuote();
        LastQuoteWindow* w = windows.lastQuoteIfLoaded();
        ASSERT_NE(w, nullptr);
        const QRect outer = w->frameGeometry();
        // Placed before it is shown, the window is moved in without its frame,
        // which may then stick out by its own width.
        const int frame = 8;
        EXPECT_TRUE(avail.adjusted(-frame, -frame, frame, frame).contains(outer)) << c.left << " " << c.top;
        // A top-level window's position is its frame's corner, so left and top match exactly.
        // Right and bottom also depend on the frame's thickness and get that much tolerance.
        if (c.atLeft) {
            EXPECT_EQ(outer.left(), avail.left()) << c.left;
        }
        if (c.atTop) {
            EXPECT_EQ(outer.top(), avail.top()) << c.top;
        }
        if (c.atRight) {
            EXPECT_NEAR(outer.right(), avail.right(), frame) << c.left;
        }
        if (c.atBottom) {
            EXPECT_NEAR(outer.bottom(), avail.bottom(), frame) << c.top;
        }
        if (!c.atTop && !c.atBottom) {
            EXPECT_EQ(outer.top(), nb::Twips::toPixelsY(100)) << "the edge on a screen stays";
        }
        windows.UnloadLastQuote();
        settle();
    }
}

TEST_F(QuoteWindowsTest, QuoteListShowsEveryNonEmptyLineAndAnEmptyLastQuote)
{
    writeQuotes("A\r\n\r\n  \r\nB\r\n\r\nC");
    windows.ShowQuoteList();
    ASSERT_NE(windows.quoteListIfLoaded(), nullptr);
    // Of the six lines in the file the two empty ones are dropped; the blanks stay, and so does
    // "C" without a line end.
    EXPECT_EQ(listed(), (QStringList{"A", "  ", "B", "C"}));
    EXPECT_EQ(windows.quoteListIfLoaded()->windowTitle(), QStringLiteral("Quotes Collection"));
    EXPECT_EQ(windows.quoteListIfLoaded()->pos(), QPoint(nb::Twips::toPixelsX(150), nb::Twips::toPixelsY(150)));
    // No quote spoken yet: the last-quote window opens empty.
    LastQuoteWindow* last = windows.lastQuoteIfLoaded();
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->isVisible());
    EXPECT_TRUE(last->quoteView->toPlainText().isEmpty());

    // A click fills it; LastQuoteLine stays.
    QuoteListWindow* list = windows.quoteListIfLoaded();
    list->quoteList->setCurrentRow(2);
    EXPECT_EQ(last->quoteView->toPlainText(), QStringLiteral("B"));
    EXPECT_EQ(state.LastQuoteLine, 0);
    list->grab().save(nbtest::outputDir(QStringLiteral("character")) + QStringLiteral("/QuoteListWindow.png"));
}

TEST_F(QuoteWindowsTest, QuoteListReadsTheFileAtEachLoad)
{
    writeQuotes("A\r\n");
    windows.ShowQuoteList();
    EXPECT_EQ(listed(), QStringList{"A"});
    writeQuotes("A\r\nNew\r\n");
    windows.ShowQuoteList();
    EXPECT_EQ(listed(), QStringList{"A"}); // already loaded: not refreshed
    // Only a new load reads the file again, so the old list has to go before "New" can appear.
    windows.UnloadQuoteList();
    settle();
    windows.ShowQuoteList();
    EXPECT_EQ(listed(), (QStringList{"A", "New"}));
}

TEST_F(QuoteWindowsTest, NoQuotesFileLeavesTheListEmpty)
{
    windows.ShowQuoteList();
    // listed() would be empty for a list that never loaded too, so the window is checked first and
    // the count taken from it.
    ASSERT_NE(windows.quoteListIfLoaded(), nullptr);
    EXPECT_EQ(windows.quoteListIfLoaded()->quoteList->count(), 0);
}

TEST_F(QuoteWindowsTest, ClickAfterLastQuoteClosedLoadsItHiddenAndClosingTheListUnloadsIt)
{
    writeQuotes("A\r\nB\r\n");
    windows.ShowQuoteList();
    QuoteListWindow* list = windows.quoteListIfLoaded();
    ASSERT_NE(list, nullptr);
    // Closes only the last-quote window that came with the list; the list stays loaded and `list`
    // stays usable.
    QTest::mouseDClick(windows.lastQuoteIfLoaded()->quoteView->viewport(), Qt::LeftButton);
    ASSERT_EQ(windows.lastQuoteIfLoaded(), nullptr);
    settle();
    // A marker no unload would write. If it has gone at the end, the window loaded by the
    // selection has stored its position too, although it was never shown.
    store(QStringLiteral("LastQuoteLeft"), QStringLiteral("<gone>"));

    list->quoteList->setCurrentRow(1);
    LastQuoteWindow* last = windows.lastQuoteIfLoaded();
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(last->isVisible());
    EXPECT_EQ(last->quoteView->toPlainText(), QStringLiteral("B"));

    // Whole pixels again at 15 twips per pixel (200 and 40), so the stored texts can be compared
    // exactly.
    list->move(nb::Twips::toPixelsX(3000), nb::Twips::toPixelsY(600));
    list->close();
    EXPECT_EQ(windows.quoteListIfLoaded(), nullptr);
    EXPECT_EQ(windows.lastQuoteIfLoaded(), nullptr);
    EXPECT_NE(stored(QStringLiteral("LastQuoteLeft")), QStringLiteral("<gone>"));
    EXPECT_EQ(stored(QStringLiteral("QuoteListLeft")), QStringLiteral("3000"));
    EXPECT_EQ(stored(QStringLiteral("QuoteListTop")), QStringLiteral("600"));
}

TEST_F(QuoteWindowsTest, EscapeClosesEachQuoteWindowLikeItsCloseBox)
{
    writeQuotes("A\r\nB\r\n");
    state.LastQuoteLine = 1;
    windows.ShowLastQuote();
    ASSERT_NE(windows.lastQuoteIfLoaded(), nullptr);
    windows.lastQuoteIfLoaded()->move(nb::Twips::toPixelsX(1500), nb::Twips::toPixelsY(900));
    // The key reaches the control that has the focus first.
    QTest::keyClick(windows.lastQuoteIfLoaded()->quoteView, Qt::Key_Escape);
    EXPECT_EQ(windows.lastQuoteIfLoaded(), nullptr);
    EXPECT_EQ(stored(QStringLiteral("LastQuoteLeft")), QStringLiteral("1500"));
    settle();

    // Loads the last-quote window anew as well, so the check after Escape shows that the key
    // closes both, just as close() on the list does.
    windows.ShowQuoteList();
    QuoteListWindow* list = windows.quoteListIfLoaded();
    ASSERT_NE(list, nullptr);
    list->quoteList->setCurrentRow(0);
    list->move(nb::Twips::toPixelsX(3000), nb::Twips::toPixelsY(600));
    QTest::keyClick(list->quoteList, Qt::Key_Escape);
    EXPECT_EQ(windows.quoteListIfLoaded(), nullptr);
    EXPECT_EQ(windows.lastQuoteIfLoaded(), nullptr);
    EXPECT_EQ(stored(QStringLiteral("QuoteListLeft")), QStringLiteral("3000"));
}

TEST_F(QuoteWindowsTest, ListFollowsTheWindowSizeDownToNothing)
{
    windows.ShowQuoteList();
    QuoteListWindow* list = windows.quoteListIfLoaded();
    ASSERT_NE(list, nullptr);
    // Down to sizes the window cannot take: the list fills whatever it got.
    for (const QSize size : {QSize(300, 200), QSize(40, 3), QSize(1, 1), QSize(0, 0), QSize(520, 90)}) {
        list->resize(size);
        EXPECT_EQ(list->quoteList->geometry(), list->rect()) << size.width() << "x" << size.height();
    }
    EXPECT_EQ(list->quoteList->geometry(), QRect(0, 0, 520, 90));
}

TEST_F(QuoteWindowsTest, ExitUnloadStoresBothPositions)
{
    windows.ShowQuoteList();
    windows.UnloadAll();
    // 100 twips are no whole number of pixels at 15 per pixel: 6 or 7 pixels come back as 90 or
    // 105. The expected text therefore makes the same round trip instead of being "100".
    EXPECT_EQ(stored(QStringLiteral("LastQuoteLeft")), QString::number(std::lround(nb::Twips::fromPixelsX(nb::Twips::toPixelsX(100)))));
    EXPECT_NE(stored(QStringLiteral("QuoteListLeft")), QStringLiteral("<absent>"));
    // Nothing loads after the exit's unload.
    windows.ShowQuoteList();
    EXPECT_EQ(windows.quoteListIfLoaded(), nullptr);
}

} // namespace
