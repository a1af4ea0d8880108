// The program's accessible interfaces, as the accessibility layer hands them
// to a screen reader's bridge (the AT-SPI reading of whole windows is
// test_accessibility).
#include "runtime/forms/Accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Falls back to a marker none of the tests expect, so a null interface or one without text fails
// the comparison instead of crashing the run.
QString textOf(QAccessibleInterface* iface)
{
    QAccessibleTextInterface* text = iface ? iface->textInterface() : nullptr;
    return text ? text->text(0, text->characterCount()) : QStringLiteral("<no text interface>");
}

class ProgramInterfaces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs before any test queries a widget: Qt keeps the interface it made for an object at
        // the first query and hands out the same one afterwards.
        nb::installAccessibleInterfaces();
        window.resize(400, 300);
    }
    QLabel* caption(const QString& text, int y)
    {
        auto* l = new QLabel(text, &window);
        l->move(10, y);
        return l;
    }
    // Parent of each widget the tests create with new, so they are deleted with the fixture and
    // need no delete of their own.
    QWidget window;
};

TEST_F(ProgramInterfaces, AComboBoxIsNamedByItsLabelAndGivesItsEntryAsText)
{
    auto* box = new QComboBox(&window);
    box->addItems({"Home mail", "Work"});
    box->move(120, 10);
    // The caption's trailing " :" is not part of the name: "Server List :" must be read out as
    // "Server List".
    nb::nameByLabel(caption("Server List :", 10), box);
    auto* plain = new QComboBox(&window); // labelled by a form layout's buddy only
    plain->addItems({"ScrollLock", "Pause"});
    plain->move(120, 40);
    // No nameByLabel here; the name has to come through the buddy link, with the mnemonic mark and
    // the colon dropped, so "Listening &key:" gives "Listening key".
    caption("Listening &key:", 40)->setBuddy(plain);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QAccessibleInterface* named = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->role(), QAccessible::ComboBox);
    EXPECT_EQ(named->text(QAccessible::Name), "Server List");
    EXPECT_EQ(textOf(named), "Home mail");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(plain)->text(QAccessible::Name), "Listening key");
    // The entries are on the screen only while the list is open.
    EXPECT_EQ(named->childCount(), 0);
    box->showPopup();
    // The popup may open and close with a delay, so the checks wait for the view's real state
    // rather than trust the call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->view()->isVisible(); }));
    // One child although the box holds two entries: the entries are not direct children of the
    // box.
    EXPECT_EQ(named->childCount(), 1);
    EXPECT_TRUE(named->state().expanded);
    box->hidePopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box->view()->isVisible(); }));
    // A hidden combo box has no entries to show.
    plain->hide();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(plain)->childCount(), 0);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(plain)->state().invisible);
}

TEST_F(ProgramInterfaces, AReadOnlyFieldGivesItsCaptionAndItsValue)
{
    auto* field = new QLabel(&window);
    field->move(120, 10);
    // Text set before the field is named: Qt may already have made its own.
    field->setText(QStringLiteral("<None>"));
    (void)QAccessible::queryAccessibleInterface(field);
    // Naming comes after the query above on purpose: the field must change its role and name even
    // when an interface for it is already cached.
    nb::nameByLabel(caption("Currently Selected Character :", 10), field);
    // Set after naming, so the value read below has to be the label's present text, "PELL", and
    // not the "<None>" it had when it was named.
    field->setText(QStringLiteral("PELL"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    EXPECT_TRUE(iface->state().readOnly);
    EXPECT_EQ(iface->text(QAccessible::Name), "Currently Selected Character");
    EXPECT_EQ(textOf(iface), "PELL");
}

TEST_F(ProgramInterfaces, ADecorativePictureIsLeftOut)
{
    auto* picture = new QLabel(&window);
    picture->setPixmap(QPixmap(32, 32));
    (void)QAccessible::queryAccessibleInterface(picture);
    // Again after a first query, so the mark must also take effect on a label whose interface
    // exists already.
    nb::markDecorative(picture);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(picture);
    EXPECT_TRUE(iface->text(QAccessible::Name).isEmpty());
    // The label itself is shown with its window; only its accessible state says invisible, which
    // is how it is left out.
    EXPECT_TRUE(iface->state().invisible);
}

TEST_F(ProgramInterfaces, TheCurrentTabIsFocusedOnlyWhileTheTabBarIs)
{
    auto* tabs = new QTabBar(&window);
    tabs->addTab(QStringLiteral("Mail &Accounts"));
    tabs->addTab(QStringLiteral("Options"));
    tabs->setFocusPolicy(Qt::StrongFocus);
    auto* add = new QPushButton(QStringLiteral("Add"), &window);
    add->move(10, 100);
    window.show();
    window.activateWindow();
    // A widget has the keyboard focus only while its window is active, so the hasFocus() waits
    // below would time out without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(tabs);
    // Exactly the two tabs; the bar's own scroll buttons must not be counted as children.
    ASSERT_EQ(bar->childCount(), 2);
    QAccessibleInterface* first = bar->child(0);
    EXPECT_EQ(first->role(), QAccessible::PageTab);
    EXPECT_EQ(first->text(QAccessible::Name), "Mail Accounts");
    EXPECT_EQ(bar->indexOfChild(bar->child(1)), 1);
    EXPECT_TRUE(first->state().selected);

    tabs->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->hasFocus(); }));
    EXPECT_TRUE(first->state().focused);
    EXPECT_FALSE(bar->child(1)->state().focused);
    // Moves the focus but not the current tab, which separates the two states: focused must go
    // while selected stays.
    add->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return add->hasFocus(); }));
    EXPECT_FALSE(first->state().focused) << "the focus is on Add";
    EXPECT_TRUE(first->state().selected);
    // Pressing a tab chooses it.
    bar->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(tabs->currentIndex(), 1);
}

} // namespace
