/*
 * Follows a tray icon from its record to the messages its window receives, and checks the images
 * used in menus. A record goes into Shell_NotifyIcon, which adds, changes or deletes the icon
 * known by its window and number. When the icon is activated, the window gets queued mouse moves
 * whose x carries a message number and not a position. The menu part looks up items by caption and
 * gives them pictures from an ImageList.
 */
#include "platform/tray/ImageList.h"
#include "platform/tray/MenuImages.h"
#include "platform/tray/MouseMessage.h"
#include "platform/tray/NotifyIconData.h"
#include "platform/tray/SystemTrayArea.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Records the x of every mouse move the window gets.
class MoveRecorder : public QWidget {
public:
    // Holds message numbers in order of arrival, since the tray code passes them in the x
    // coordinate.
    QList<int> xs;

protected:
    void mouseMoveEvent(QMouseEvent* e) override { xs << qRound(e->position().x()); }
};

// Builds a full record with the fixed number 1, so two records for the same window mean the same
// icon. The default flags 7 include the tip bit 4; flags 3 leave it out.
nb::NotifyIconData record(QWidget* w, const QString& tip, uint32_t flags = 7)
{
    nb::NotifyIconData d;
    d.cbSize = 88;
    d.hWnd = w;
    d.uID = 1;
    d.uFlags = flags;
    d.uCallbackMessage = nb::MouseMessage::WM_MOUSEMOVE;
    QPixmap pm(16, 16);
    pm.fill(Qt::blue);
    d.hIcon = QIcon(pm);
    d.setTip(tip);
    return d;
}

// The text put in and the part of it that must come back.
struct TipCase {
    QString text;
    QString kept;
};

class TipField : public ::testing::TestWithParam<TipCase> {};

TEST_P(TipField, HoldsTheTextANulAndBlanks)
{
    nb::NotifyIconData d;
    d.setTip(GetParam().text);
    ASSERT_EQ(d.szTip.size(), 64);
    EXPECT_EQ(d.tipText(), GetParam().kept);
    // The null comes right after the kept text. With 63 characters it takes the last place, index
    // 63, and the loop below has nothing to check; with an empty text it sits at 0 and blanks fill
    // 1 to 63.
    EXPECT_EQ(d.szTip[GetParam().kept.size()], QChar(0));
    for (qsizetype i = GetParam().kept.size() + 1; i < 64; ++i)
        ASSERT_EQ(d.szTip[i], QLatin1Char(' ')) << i;
}

// The field has 64 places, one of them for the null, so 64 letters b come back as 63. In the last
// case the symbol takes two UTF-16 units after 62 letters; only one would fit, so both are
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Texts, TipField,
    ::testing::Values(TipCase{QString(), QString()}, TipCase{QStringLiteral("Nimbrelle is idle"), QStringLiteral("Nimbrelle is idle")},
                      TipCase{QString(63, QLatin1Char('a')), QString(63, QLatin1Char('a'))},
                      TipCase{QString(64, QLatin1Char('b')), QString(63, QLatin1Char('b'))},
                      TipCase{QString(70, QLatin1Char('c')), QString(63, QLatin1Char('c'))},
                      // A character outside the basic plane is never cut in half.
                      TipCase{QString(62, QLatin1Char('d')) + QString::fromUcs4(U"\U0001F4E7"), QString(62, QLatin1Char('d'))}));

TEST(SystemTrayArea, RefusesWhatTheClassicShellRefuses)
{
    nb::SystemTrayArea area;
    QWidget owner;
    using A = nb::NotificationArea;
    EXPECT_FALSE(area.Shell_NotifyIcon(A::NIM_DELETE, nb::NotifyIconData{})); // an empty record
    // Nothing has been added yet, so there is no icon to change.
    EXPECT_FALSE(area.Shell_NotifyIcon(A::NIM_MODIFY, record(&owner, "x")));
    EXPECT_FALSE(area.Shell_NotifyIcon(A::NIM_ADD, record(nullptr, "x")));
    EXPECT_TRUE(area.Shell_NotifyIcon(A::NIM_ADD, record(&owner, QStringLiteral("first"))));
    // Same window and number as the icon already there: the second add fails and the first tip
    // stays.
    EXPECT_FALSE(area.Shell_NotifyIcon(A::NIM_ADD, record(&owner, QStringLiteral("second"))));
    // The pointer is kept over the changes below, which therefore have to alter this icon in place
    // and not replace it.
    QSystemTrayIcon* icon = area.iconFor(&owner, 1);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->toolTip(), QStringLiteral("first"));
    EXPECT_TRUE(area.Shell_NotifyIcon(A::NIM_MODIFY, record(&owner, QStringLiteral("changed"))));
    EXPECT_EQ(icon->toolTip(), QStringLiteral("changed"));
    // Without the tip flag the tip stays.
    EXPECT_TRUE(area.Shell_NotifyIcon(A::NIM_MODIFY, record(&owner, QStringLiteral("ignored"), 3)));
    EXPECT_EQ(icon->toolTip(), QStringLiteral("changed"));
    EXPECT_TRUE(area.Shell_NotifyIcon(A::NIM_DELETE, record(&owner, QString())));
    EXPECT_EQ(area.iconFor(&owner, 1), nullptr);
    EXPECT_FALSE(area.Shell_NotifyIcon(A::NIM_DELETE, record(&owner, QString())));
    // 7 is none of the add, modify and delete operations.
    EXPECT_FALSE(area.Shell_NotifyIcon(7, record(&owner, QString())));
}

TEST(SystemTrayArea, AnIconGoesWithItsWindow)
{
    nb::SystemTrayArea area;
    auto owner = std::make_unique<QWidget>();
    ASSERT_TRUE(area.Shell_NotifyIcon(nb::NotificationArea::NIM_ADD, record(owner.get(), "x")));
    EXPECT_EQ(area.iconCount(), 1);
    // No delete call is made: the end of the window alone has to remove the icon, and at once, as
    // no event loop runs before the count.
    owner.reset();
    EXPECT_EQ(area.iconCount(), 0);
}

struct ReasonCase {
    QSystemTrayIcon::ActivationReason reason;
    QList<int32_t> messages;
};

class Activation : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(Activation, BecomesMouseMessagesOnTheWindow)
{
    EXPECT_EQ(nb::SystemTrayArea::messagesFor(GetParam().reason), GetParam().messages);
    MoveRecorder w;
    nb::SystemTrayArea area;
    ASSERT_TRUE(area.Shell_NotifyIcon(nb::NotificationArea::NIM_ADD, record(&w, "x")));
    // Qt passes a move without a pressed button only to widgets that track the mouse. The test did
    // not switch tracking on, so adding the icon must have done it.
    EXPECT_TRUE(w.hasMouseTracking());
    // Raising the signal by hand replaces a real click, so no desktop tray has to take part.
    emit area.iconFor(&w, 1)->activated(GetParam().reason);
    EXPECT_TRUE(w.xs.isEmpty()); // queued, like posted messages
    // Running the event loop lets the queued messages arrive.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.xs, GetParam().messages);
}

// These are the Windows mouse messages: 513 and 514 for left press and release, 515 for a left
// double click, 516 and 517 for the right button, 519 and 520 for the middle one. An unknown
// reason sends nothing.
INSTANTIATE_TEST_SUITE_P(Reasons, Activation,
                         ::testing::Values(ReasonCase{QSystemTrayIcon::Trigger, {513, 514}},
                                           ReasonCase{QSystemTrayIcon::DoubleClick, {515, 514}},
                                           ReasonCase{QSystemTrayIcon::Context, {516, 517}},
                                           ReasonCase{QSystemTrayIcon::MiddleClick, {519, 520}},
                                           ReasonCase{QSystemTrayIcon::Unknown, {}}));

TEST(SystemTrayArea, OnlyTheMouseMoveCallbackIsDelivered)
{
    MoveRecorder w;
    // No icon is added here, so tracking has to be set by hand; otherwise the empty list below
    // would prove nothing.
    w.setMouseTracking(true);
    nb::SystemTrayArea::deliver(&w, 0x8001, 514);
    nb::SystemTrayArea::deliver(nullptr, 512, 514);
    EXPECT_TRUE(w.xs.isEmpty());
    // A direct call arrives at once, without the queue that an activation goes through.
    nb::SystemTrayArea::deliver(&w, 512, 514);
    EXPECT_EQ(w.xs, QList<int>{514});
}

TEST(ImageList, PositionsByKeyWithoutRegardToCase)
{
    nb::ImageList list;
    EXPECT_TRUE(list.Add("SETUP", QIcon()));
    EXPECT_TRUE(list.Add("EXIT", QIcon()));
    // The key differs only in case, so it counts as a duplicate and EXIT keeps position 1.
    EXPECT_FALSE(list.Add("exit", QIcon()));
    EXPECT_EQ(list.ItemIndex("SETUP"), 0);
    EXPECT_EQ(list.ItemIndex("Exit"), 1);
    EXPECT_EQ(list.ItemIndex("HELP"), -1);
    // A position past the end gives a null icon.
    EXPECT_TRUE(list.Image(5).isNull());
    EXPECT_EQ(list.Key(1), QStringLiteral("EXIT"));
}

TEST(MenuImages, FindsItemsByTheirCaptionAtTheTimeOfTheCall)
{
    QWidget window;
    auto* menu = new QMenu(&window);
    QAction* exit = menu->addAction(QStringLiteral("&Exit"));
    auto* sub = menu->addMenu(QStringLiteral("Extra..."));
    QAction* deep = sub->addAction(QStringLiteral("&Deep"));
    nb::ImageList list;
    QPixmap red(16, 16);
    red.fill(Qt::red);
    list.Add("EXIT", QIcon(red));
    nb::MenuImages images;
    // Window and image list are set before the first lookup, which needs the one to find the item
    // and the other to find its picture.
    images.SetWindow(&window);
    images.SetOptions(true, 0, 0xFFFFFF, 0, 0);
    images.SetImageList(&list);
    EXPECT_TRUE(images.IconForMenuItem(QStringLiteral("&Exit"), 0));
    EXPECT_FALSE(exit->icon().isNull());
    EXPECT_TRUE(exit->isIconVisibleInMenu());
    // The item sits in a submenu, so the search has to go below the top level.
    EXPECT_TRUE(images.IconForMenuItem(QStringLiteral("&Deep"), 0));
    EXPECT_FALSE(deep->icon().isNull());
    EXPECT_FALSE(images.IconForMenuItem(QStringLiteral("Exit"), 0)); // captions match exactly
    EXPECT_FALSE(images.IconForMenuItem(QStringLiteral("&Exit"), 3)); // no such image
    exit->setText(QStringLiteral("&Quit"));
    EXPECT_FALSE(exit->icon().isNull()); // the image stays with the item
}

} // namespace
