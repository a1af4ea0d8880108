// The character's window: its pop-up menu, dragging, double-clicks and
// hit-testing on its own pixels. Runs offscreen and under a real X server.
#include "AgentFixture.h"

#include "platform/agent/AgentOptions.h"
#include "platform/agent/CharacterWindow.h"
#include "platform/agent/DesktopPropertySheet.h"
#include "platform/agent/PropertySheetWindow.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <QMenu>
#include <QMouseEvent>

using namespace nbtest;

namespace {

// A point on the character's body (its middle is drawn in every frame).
QPoint onBody(nb::DesktopCharacter& c) { return QPoint(c.window()->width() / 2, c.window()->height() * 3 / 4); }

// Delivers a mouse event straight to the widget, handled before this returns. button is the one
// that changed, buttons those held afterwards: a move passes NoButton for the first, a release for
// the second. The global position is worked out from where the window is at the time of the call.
void send(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons, mods);
    // sendEvent does not take ownership, so an event on the stack is fine here; postEvent would
    // need one from the heap.
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

class CharacterWindowTest : public AgentTest
{
protected:
    // Shows a character with four commands, two of which have one flag set to false and must stay
    // out of the menu. The position (200, 150) is fixed because the drag and click tests calculate
    // from it.
    nb::DesktopCharacter& shown()
    {
        quiet();
        auto& c = load();
        c.Commands().Add(QStringLiteral("CheckMail"), QStringLiteral("Check Mail"), QStringLiteral("check mail"));
        c.Commands().Add(QStringLiteral("Hidden"), QStringLiteral("Never Listed"), {}, true, false);
        c.Commands().Add(QStringLiteral("Off"), QStringLiteral("Disabled"), {}, false, true);
        c.Commands().Add(QStringLiteral("End"), QStringLiteral("Exit"), QStringLiteral("end nimbrelle"));
        c.MoveTo(200, 150);
        c.Show();
        EXPECT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(c.window()));
        // Cleared last, so a test sees just the events it causes itself.
        log->events.clear();
        return c;
    }
};

TEST_F(CharacterWindowTest, IsAFramelessTopmostToolWindowThatTakesNoFocus)
{
    auto& c = shown();
    const Qt::WindowFlags f = c.window()->windowFlags();
    EXPECT_TRUE(f & Qt::FramelessWindowHint);
    EXPECT_TRUE(f & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(f & Qt::WindowDoesNotAcceptFocus);
    // Window types share bits, and Qt::Tool includes those of Qt::Dialog, so a plain & would
    // accept a dialog as well. The type has to be masked out and compared whole.
    EXPECT_EQ(f & Qt::WindowType_Mask, Qt::Tool) << "no taskbar entry";
    EXPECT_TRUE(c.window()->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(c.window()->hasFocus());
    EXPECT_TRUE(c.window()->hits(onBody(c)));
    EXPECT_FALSE(c.window()->hits(QPoint(1, 1))) << "the corner is transparent";
}

TEST_F(CharacterWindowTest, MenuListsEnabledVisibleCommandsThenListenAndHide)
{
    auto& c = shown();
    std::unique_ptr<QMenu> menu(c.createMenu());
    QStringList texts;
    // Separators are written as "--" so that the comparison covers the grouping and order as well
    // as the names.
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("--") : a->text());
    EXPECT_EQ(texts, QStringList({QStringLiteral("Check Mail"), QStringLiteral("Exit"), QStringLiteral("--"), QStringLiteral("Listen"),
                                  QStringLiteral("Hide")}));
}

TEST_F(CharacterWindowTest, RightClickOpensTheMenuAndACommandRaisesCommand)
{
    auto& c = shown();
    send(c.window(), QEvent::MouseButtonPress, onBody(c), Qt::RightButton, Qt::RightButton);
    QMenu* menu = nullptr;
    // The menu opens on the press alone, with no release sent. It belongs to the character's side
    // here, so the test closes it but does not delete it.
    ASSERT_TRUE(waitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 3000));
    EXPECT_EQ(menu->objectName(), QStringLiteral("CharacterMenu"));
    // The first entry is Check Mail, in the order the menu test above establishes.
    menu->actions().at(0)->trigger();
    menu->close();
    // Still empty right after the trigger: the command is raised later, not from inside the menu's
    // own call. Its voice part is empty, as nothing was spoken.
    EXPECT_TRUE(log->events.isEmpty()) << "raised from the event loop";
    ASSERT_TRUE(waitFor([&] { return !log->events.isEmpty(); }));
    EXPECT_EQ(log->events, QStringList{QStringLiteral("Command CheckMail voice=")});
}

TEST_F(CharacterWindowTest, HideFromTheMenuRaisesHideWithTheUsersCause)
{
    auto& c = shown();
    std::unique_ptr<QMenu> menu(c.createMenu());
    // Hide is the last entry, after Listen.
    menu->actions().last()->trigger();
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("Hide Genie 1")); }));
    EXPECT_FALSE(c.Visible());
}

TEST_F(CharacterWindowTest, ClicksOnTransparentPixelsDoNothing)
{
    auto& c = shown();
    send(c.window(), QEvent::MouseButtonPress, QPoint(1, 1), Qt::RightButton, Qt::RightButton);
    // That nothing happens can only be shown by giving a menu time to open; the wait after the
    // double-click does the same for events.
    QTest::qWait(100);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    send(c.window(), QEvent::MouseButtonDblClick, QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_TRUE(log->events.isEmpty());
}

TEST_F(CharacterWindowTest, DragMovesTheCharacterAndRaisesDragCompleteWithTheNewPlace)
{
    auto& c = shown();
    const QPoint start = onBody(c);
    send(c.window(), QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // Local points are relative to a window that moves along with the drag, so the distance it has
    // already gone is subtracted. At i = 2, with the window at (220, 160), the point is start +
    // (40, 20) - (20, 10); added to the window's position, that is the pointer's true place, (40,
    // 20) from where it was pressed.
    for (int i = 1; i <= 5; ++i)
        send(c.window(), QEvent::MouseMove, start + QPoint(20 * i, 10 * i) - (c.window()->pos() - QPoint(200, 150)), Qt::NoButton, Qt::LeftButton);
    // Shift is held at the release alone, so its 1 in the event must come from there. The five
    // moves together give one DragComplete, and the character ends at 200 + 100 and 150 + 50.
    send(c.window(), QEvent::MouseButtonRelease, start + QPoint(100, 50) - (c.window()->pos() - QPoint(200, 150)), Qt::LeftButton,
         Qt::NoButton, Qt::ShiftModifier);
    ASSERT_TRUE(waitFor([&] { return !log->events.isEmpty(); }));
    EXPECT_EQ(log->events, QStringList{QStringLiteral("DragComplete Genie 1 1")});
    EXPECT_EQ(c.Left(), 300);
    EXPECT_EQ(c.Top(), 200);
}

TEST_F(CharacterWindowTest, AClickWithoutMovingIsNoDrag)
{
    auto& c = shown();
    send(c.window(), QEvent::MouseButtonPress, onBody(c), Qt::LeftButton, Qt::LeftButton);
    send(c.window(), QEvent::MouseButtonRelease, onBody(c), Qt::LeftButton, Qt::NoButton);
    // A wrongly raised DragComplete would arrive through the event loop, so it is given time to do
    // so.
    QTest::qWait(50);
    EXPECT_TRUE(log->events.isEmpty());
    EXPECT_EQ(c.Left(), 200);
}

TEST_F(CharacterWindowTest, DoubleClickRaisesDblClick)
{
    auto& c = shown();
    // Sent without the presses and releases a window system would put around it; the one event
    // must be enough.
    send(c.window(), QEvent::MouseButtonDblClick, onBody(c), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !log->events.isEmpty(); }));
    EXPECT_EQ(log->events, QStringList{QStringLiteral("DblClick Genie 1")});
}

TEST_F(CharacterWindowTest, ThePropertySheetOpensAndStoresItsOptions)
{
    // A cast to a reference throws if the sheet is of another type, which fails the test at once.
    auto& sheet = dynamic_cast<nb::DesktopPropertySheet&>(agent->PropertySheet());
    EXPECT_FALSE(sheet.Visible());
    sheet.setVisible(true);
    ASSERT_TRUE(sheet.Visible());
    EXPECT_TRUE(sheet.window()->speechOutput->isChecked());
    sheet.window()->speechOutput->setChecked(false);
    sheet.window()->balloon->setChecked(false);
    sheet.window()->soundEffects->setChecked(false);
    sheet.window()->accept();
    EXPECT_FALSE(sheet.Visible());
    // A second AgentOptions on the same file shows that accept() wrote the choices out and did not
    // just keep them in the sheet.
    nb::AgentOptions stored(optionsFile());
    EXPECT_FALSE(stored.speechOutput());
    EXPECT_FALSE(stored.balloon());
    EXPECT_FALSE(stored.soundEffects());
    sheet.setVisible(true); // opened again: shows what is stored
    EXPECT_FALSE(sheet.window()->balloon->isChecked());
    sheet.setVisible(false);
}

// The balloon's font, from a stored font and from the default, comes back
// from the font dialog unchanged when it is confirmed as it opened.
TEST(BalloonFontDialog, OpensOnTheCurrentFontExactly)
{
    // Regular, bold and italic, since style and weight are what a font dialog could easily lose.
    const QFont fonts[] = {QFont(QStringLiteral("DejaVu Sans"), 10), QFont(QStringLiteral("DejaVu Sans"), 14, QFont::Bold),
                           [] {
                               QFont f(QStringLiteral("DejaVu Sans"), 12);
                               f.setItalic(true);
                               return f;
                           }()};
    for (const QFont& font : fonts) {
        // A fresh directory for each font, so a font left over from the round before cannot pass
        // for the stored one.
        QTemporaryDir tmp;
        nb::AgentOptions options(tmp.filePath(QStringLiteral("agent.conf")));
        options.setBalloonFont(font);
        nb::PropertySheetWindow sheet(options);
        sheet.show();
        bool answered = false;
        // Set before the click because the click does not return while the modal dialog is open;
        // the timer fires inside the dialog's own event loop and confirms it untouched. The
        // captured flag is still alive then.
        QTimer::singleShot(100, [&] {
            if (auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget())) {
                answered = true;
                dialog->accept();
            }
        });
        sheet.fontButton->click();
        // Without this a dialog that never opened would go unnoticed: the font stored above would
        // simply still be there.
        ASSERT_TRUE(answered);
        // The font goes into the options when the sheet is accepted, so it is read back after
        // this.
        sheet.accept();
        const QFont stored = options.balloonFont();
        EXPECT_EQ(stored.family(), font.family());
        EXPECT_EQ(stored.italic(), font.italic()) << font.toString().toStdString() << " came back as " << stored.toString().toStdString();
        EXPECT_EQ(stored.weight(), font.weight()) << font.toString().toStdString();
        EXPECT_EQ(stored.pointSize(), font.pointSize()) << font.toString().toStdString();
    }
}
