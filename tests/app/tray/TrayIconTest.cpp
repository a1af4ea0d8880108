/*
 * Feeds mouse messages and icon calls to a TrayIcon and checks what comes out on both sides. On
 * the way in, a message number is scaled to twips and passed as the x of the owner form's mouse
 * move; the icon decodes it, and lambdas connected in the fixture append the resulting signals to
 * one event list. On the way out, Add, Modify and Remove hand records to a recording area, whose
 * list of calls, answers and shown icon the later tests read. The owner form is set before each
 * test, but an icon picture is not, so tests that call Add set one first.
 */
#include "app/tray/TrayIcon.h"
#include "platform/tray/SystemTrayArea.h"
#include "runtime/values/RuntimeError.h"
#include "runtime/values/Twips.h"
#include "tests/app/tray/RecordingArea.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct Event {
    char kind; // 'D' down, 'U' up, 'C' double click
    int button;
    // EXPECT_EQ on two vectors of events needs this operator, and it makes the order of events
    // count as well as their content.
    bool operator==(const Event& o) const { return kind == o.kind && button == o.button; }
};

class TrayIconTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tray.setOwnerForm(&form);
        QObject::connect(&tray, &TrayIcon::MouseDown, [this](qint16 b) { events.push_back({'D', b}); });
        QObject::connect(&tray, &TrayIcon::MouseUp, [this](qint16 b) { events.push_back({'U', b}); });
        QObject::connect(&tray, &TrayIcon::MouseDblClick, [this](qint16 b) { events.push_back({'C', b}); });
    }
    // What the owner form's mouse-move event carries for a message.
    void notify(int32_t msg) { tray.OwnerForm_MouseMove(0, 0, msg * nb::Twips::perPixelX(), 0); }

    RecordingArea area;
    QWidget form;
    // Built on area, so area must be declared above it. Members are destroyed from the bottom up,
    // which ends the icon before its owner form and its area.
    TrayIcon tray{area};
    std::vector<Event> events;
};

struct DecodeCase {
    int32_t msg;
    std::vector<Event> expected;
};

class TrayIconDecode : public TrayIconTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(TrayIconDecode, RaisesTheEventOfTheMessage)
{
    notify(GetParam().msg);
    EXPECT_EQ(events, GetParam().expected);
    // The number is kept even when it raises no event, as with 512 or -514.
    EXPECT_EQ(tray.lastMessage(), GetParam().msg);
}

// 513 to 515 are down, up and double click of button 1, and 516 to 518 the same for button 2. The
// rest must stay silent: the neighbours 512 and 519 on either side, and -514, which would pass for
// an up if the sign were lost.
INSTANTIATE_TEST_SUITE_P(Messages, TrayIconDecode,
                         ::testing::Values(DecodeCase{513, {{'D', 1}}}, DecodeCase{514, {{'U', 1}}},
                                           DecodeCase{515, {{'C', 1}}}, DecodeCase{516, {{'D', 2}}},
                                           DecodeCase{517, {{'U', 2}}}, DecodeCase{518, {{'C', 2}}},
                                           DecodeCase{512, {}}, DecodeCase{519, {}}, DecodeCase{520, {}},
                                           DecodeCase{0, {}}, DecodeCase{-514, {}}));

TEST_F(TrayIconTest, XIsRoundedToTheNearestPixelFirst)
{
    const double tpp = nb::Twips::perPixelX();
    // The two positions are 514.4 and 516.6 pixels. Cutting off the fraction would turn the second
    // into 516, a button 2 down, where rounding gives 517, the up.
    tray.OwnerForm_MouseMove(0, 0, 514 * tpp + tpp * 0.4, 0);
    tray.OwnerForm_MouseMove(0, 0, 517 * tpp - tpp * 0.4, 0);
    EXPECT_EQ(events, (std::vector<Event>{{'U', 1}, {'U', 2}}));
}

TEST_F(TrayIconTest, DoubleClickSequenceRaisesAllFourWhenHandlersReturnAtOnce)
{
    // In a double click, 515 takes the place of the second down, so the second up follows it
    // directly.
    for (int32_t m : {513, 514, 515, 514})
        notify(m);
    EXPECT_EQ(events, (std::vector<Event>{{'D', 1}, {'U', 1}, {'C', 1}, {'U', 1}}));
}

TEST_F(TrayIconTest, NotificationsDuringAHandlerAreDroppedNotQueued)
{
    // The up handler opens a modal loop; the shell's next notifications
    // arrive inside it.
    QObject::connect(&tray, &TrayIcon::MouseUp, [this](qint16) {
        // Qt calls the slots in the order they were connected, so the fixture's lambda has already
        // stored this up event and the size is 1 on the first pass. The test also keeps a nested
        // up from starting another round.
        if (events.size() == 1) {
            notify(515);
            notify(514);
            notify(516);
        }
    });
    notify(514);
    EXPECT_EQ(events, (std::vector<Event>{{'U', 1}}));
    EXPECT_EQ(tray.lastMessage(), 516); // stored before the busy test
    // The outer handler has returned by now, so messages are taken again.
    notify(517);
    EXPECT_EQ(events, (std::vector<Event>{{'U', 1}, {'U', 2}}));
}

TEST_F(TrayIconTest, BusyFlagClearsWhenAHandlerThrows)
{
    bool thrown = false;
    QObject::connect(&tray, &TrayIcon::MouseDown, [&](qint16) {
        if (!thrown) {
            thrown = true;
            throw std::runtime_error("handler failed");
        }
    });
    // The exception passes through the signal and out of the mouse-move handler. If the busy flag
    // stayed set, the 514 below would be dropped and the last event would still be the down.
    EXPECT_THROW(notify(513), std::runtime_error);
    notify(514);
    EXPECT_EQ(events.back(), (Event{'U', 1}));
}

TEST_F(TrayIconTest, AHandlerMayReleaseTheIcon)
{
    auto* owned = new TrayIcon(area);
    owned->setOwnerForm(&form);
    bool ran = false;
    QObject::connect(owned, &TrayIcon::MouseUp, [&](qint16) {
        ran = true;
        delete owned;
    });
    // The icon is deleted while this very call is still running on it, so after the signal the
    // method can't touch a member without first making sure that the object is alive.
    owned->OwnerForm_MouseMove(0, 0, 514 * nb::Twips::perPixelX(), 0);
    EXPECT_TRUE(ran);
}

TEST_F(TrayIconTest, OwnerFormMouseMoveEventIsDecoded)
{
    // The route the desktop's area takes: a real mouse-move event on the form.
    nb::SystemTrayArea::deliver(&form, 512, 517);
    // A plain move raises nothing, which leaves the one event of the 517 before it.
    nb::SystemTrayArea::deliver(&form, 512, 512);
    EXPECT_EQ(events, (std::vector<Event>{{'U', 2}}));
}

TEST_F(TrayIconTest, TooltipReadsBackAsWritten)
{
    EXPECT_EQ(tray.Tooltip(), QString());
    tray.setTooltip(QStringLiteral("Checking for new mail..."));
    EXPECT_EQ(tray.Tooltip(), QStringLiteral("Checking for new mail..."));
    tray.setTooltip(QString());
    EXPECT_EQ(tray.Tooltip(), QString());
}

TEST_F(TrayIconTest, AddBuildsTheRecord)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::red);
    tray.setIcon(QIcon(pm));
    tray.setTooltip(QStringLiteral("Nimbrelle is idle"));
    tray.Add();
    ASSERT_EQ(area.calls.size(), 1);
    const auto& c = area.calls[0];
    EXPECT_EQ(c.message, nb::NotificationArea::NIM_ADD);
    EXPECT_EQ(c.data.cbSize, 88);
    EXPECT_EQ(c.data.hWnd, &form);
    EXPECT_EQ(c.data.uID, 1u);
    EXPECT_EQ(c.data.uFlags, 7u);
    EXPECT_EQ(c.data.uCallbackMessage, 512u);
    // Equal cache keys mean that the record carries the very icon that was set, not merely one
    // that looks alike.
    EXPECT_EQ(c.data.hIcon.cacheKey(), tray.Icon().cacheKey());
    ASSERT_EQ(c.data.szTip.size(), 64);
    EXPECT_EQ(c.data.tipText(), QStringLiteral("Nimbrelle is idle"));
    // The text has 17 characters, so its end mark is at index 17 and the remaining 46 places up to
    // 64 hold spaces.
    EXPECT_EQ(c.data.szTip[17], QChar(0));
    EXPECT_EQ(c.data.szTip.mid(18), QString(64 - 18, QLatin1Char(' ')));
    EXPECT_EQ(tray.State(), 1);
}

TEST_F(TrayIconTest, LongTooltipIsCutTo63Characters)
{
    tray.setIcon(QIcon(QPixmap(16, 16)));
    // The different first letters show which end is cut. Of the 64 places one goes to the end
    // mark, which leaves 63 characters.
    const QString seventy = QString(70, QLatin1Char('x')).replace(0, 3, QStringLiteral("abc"));
    tray.setTooltip(seventy);
    tray.Add();
    EXPECT_EQ(area.shown.tipText(), seventy.left(63));
    EXPECT_EQ(area.shown.szTip[63], QChar(0));
    EXPECT_EQ(tray.Tooltip(), seventy); // the class keeps the whole text
}

TEST_F(TrayIconTest, StateFollowsTheLastCallWhateverTheAreaAnswers)
{
    tray.setIcon(QIcon(QPixmap(16, 16)));
    tray.setTooltip(QStringLiteral("one"));
    EXPECT_EQ(tray.State(), 0);
    tray.Remove(); // before any Add: an empty record, refused
    EXPECT_EQ(tray.State(), 0);
    EXPECT_FALSE(area.calls.back().answer);
    EXPECT_TRUE(area.calls.back().data.hWnd.isNull());
    tray.Add();
    tray.setTooltip(QStringLiteral("two"));
    tray.Add(); // the icon is there: refused, the icon stays as it was
    EXPECT_FALSE(area.calls.back().answer);
    EXPECT_EQ(area.shown.tipText(), QStringLiteral("one"));
    // State tells which method ran last, not whether it worked: 1 after Add, 2 after Modify, 0
    // after Remove.
    EXPECT_EQ(tray.State(), 1);
    tray.Modify();
    EXPECT_TRUE(area.calls.back().answer);
    EXPECT_EQ(area.shown.tipText(), QStringLiteral("two"));
    EXPECT_EQ(tray.State(), 2);
    tray.Remove();
    EXPECT_TRUE(area.calls.back().answer);
    EXPECT_EQ(area.calls.back().data.tipText(), QStringLiteral("two")); // the kept record
    EXPECT_EQ(tray.State(), 0);
    EXPECT_FALSE(area.present);
}

TEST_F(TrayIconTest, MissingIconOrOwnerIsAnErrorForTheCaller)
{
    EXPECT_THROW(tray.Add(), nb::RuntimeError);
    tray.setIcon(QIcon(QPixmap(16, 16)));
    // The fixture's icon had an owner but no picture. This one has a picture but no owner, so each
    // missing part is tested by itself.
    TrayIcon orphan(area);
    orphan.setIcon(QIcon(QPixmap(16, 16)));
    EXPECT_THROW(orphan.Modify(), nb::RuntimeError);
    EXPECT_EQ(orphan.State(), 0);
    // Both errors are raised before the area is called, so not even a refused call is recorded.
    EXPECT_TRUE(area.calls.isEmpty());
}

} // namespace
