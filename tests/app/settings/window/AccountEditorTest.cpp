/*
 * Drives account editing in the settings window with simulated clicks and keys, and compares the
 * result in three places: the accounts in memory, the window's controls and the stored ServerList
 * records. withDialog is the core: it opens the modal dialog through one of the window's buttons
 * and runs a test's lambda inside it, while fill and add type the data. The places count
 * differently: combo box index 0 is Accounts(1) and stored key Server1. Tests that must prove a
 * value reached the store load it again into a fresh ProgramState.
 */
#include "SettingsFixture.h"

#include "app/windows/AccountDialog.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

// form, state and boxes come from the base fixture. boxes records the message boxes, so a test can
// check a refused OK or a failed save by count and text without having to close a box.
class AccountEditorTest : public SettingsFixture
{
public:
    void SetUp() override
    {
        // The load comes first, so the window appears with its controls already set from the
        // store.
        fullLoad();
        showWindow();
    }

    // Runs `inDialog` on the account dialog once it is open, then presses
    // the button it returns (nullptr: none).
    void withDialog(QPushButton* SettingsWindow::*opener, const std::function<QPushButton*(AccountDialog&)>& inDialog)
    {
        // The timer's lambda captures this local by reference. That is valid because the lambda
        // runs while the opener's click below is still waiting for the dialog to close.
        bool ran = false;
        // Must be queued before the click: the click returns only after the modal dialog has
        // closed, so code placed after it could not drive the dialog. The zero timer fires once
        // the dialog's own event loop runs.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<AccountDialog*>(QApplication::activeModalWidget());
            // A failed ASSERT leaves only this lambda, not the test. ran is then still false, so
            // the check after the click fails as well.
            ASSERT_NE(dlg, nullptr);
            dlg->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dlg));
            ran = true;
            QPushButton* press = inDialog(*dlg);
            if (press)
                QTest::mouseClick(press, Qt::LeftButton);
            // A dialog that OK, Cancel or a key has closed is hidden by now and is skipped. One
            // that is still open, for example after a refused OK, would keep the opener's click
            // from ever returning.
            if (dlg->isVisible() && QApplication::activeModalWidget() == dlg)
                dlg->reject(); // never leave a modal dialog behind
        });
        // opener is a pointer to member, so &SettingsWindow::addButton names the button and form
        // supplies the window it is taken from.
        QTest::mouseClick(form.get()->*opener, Qt::LeftButton);
        EXPECT_TRUE(ran);
    }

    // Types through key events, as a user would. Each field is cleared first because the change
    // dialog opens with the account's values, and typing "zzz" behind "a.test" would otherwise
    // join the two.
    static void fill(AccountDialog& d, const QString& desc, const QString& server, const QString& user,
                     const QString& pw)
    {
        // The description is locked when an account is changed. desc is ignored then, which is why
        // callers that change an account pass an empty QString.
        if (d.descriptionEdit->isEnabled()) {
            d.descriptionEdit->clear();
            QTest::keyClicks(d.descriptionEdit, desc);
        }
        d.serverEdit->clear();
        QTest::keyClicks(d.serverEdit, server);
        d.userNameEdit->clear();
        QTest::keyClicks(d.userNameEdit, user);
        d.passwordEdit->clear();
        QTest::keyClicks(d.passwordEdit, pw);
    }

    // Does not check whether OK was accepted; callers look at the account count, the boxes or the
    // store afterwards.
    void add(const QString& desc, const QString& server, const QString& user, const QString& pw)
    {
        withDialog(&SettingsWindow::addButton, [&](AccountDialog& d) {
            fill(d, desc, server, user, pw);
            return d.okButton;
        });
    }

    // Splits stored record n, counted from 1, into description, server, user name, protected
    // password and include flag. A missing key and an empty record both give a list with one empty
    // string, so tests that must tell them apart call stored directly.
    QStringList record(int n) const
    {
        return stored(QStringLiteral("Server%1").arg(n), QStringLiteral("ServerList")).value_or(QString()).split('|');
    }
};

TEST_F(AccountEditorTest, AddOpensAnEmptyDialogAndSavesTheAccountProtected)
{
    withDialog(&SettingsWindow::addButton, [&](AccountDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Setup POP3-Server");
        EXPECT_TRUE(d.descriptionEdit->isEnabled());
        EXPECT_TRUE(d.includeBox->isChecked());
        EXPECT_EQ(d.passwordEdit->echoMode(), QLineEdit::Password);
        EXPECT_EQ(d.includeBox->text(), "Include in CheckMail");
        EXPECT_EQ(d.okButton->text(), "&Ok");
        EXPECT_EQ(d.cancelButton->text(), "&Cancel");
        // Push buttons in a QDialog are autoDefault unless that is turned off. With it off, Enter
        // in a field is not passed on to a button by Qt, so the dialog has to handle the key
        // itself; EnterIsOkAndEscapeIsCancel checks that it does.
        EXPECT_FALSE(d.okButton->isDefault() || d.okButton->autoDefault() || d.cancelButton->autoDefault());
        fill(d, QStringLiteral("Home"), QStringLiteral("pop.home.test"), QStringLiteral("ann"),
             QStringLiteral("s3cret pw"));
        // "s3cret pw" has nine characters, the blank included, hence nine asterisks.
        EXPECT_EQ(d.passwordEdit->displayText(), QString(9, QLatin1Char('*')));
        d.grab().save(nbtest::outputDir(QStringLiteral("settings")) + QStringLiteral("/AccountDialog.png"));
        return d.okButton;
    });
    ASSERT_EQ(state->Accounts.Count(), 1);
    EXPECT_EQ(form->accountBox->count(), 1);
    EXPECT_EQ(form->accountBox->currentIndex(), 0);
    EXPECT_EQ(form->serverField->text(), "pop.home.test");
    EXPECT_EQ(form->userNameField->text(), "ann");
    EXPECT_TRUE(form->changeButton->isEnabled());
    EXPECT_TRUE(form->removeButton->isEnabled());

    const QStringList r = record(1);
    // ASSERT rather than EXPECT: the indexing below would run past the end of a shorter list.
    ASSERT_EQ(r.size(), 5);
    EXPECT_EQ(r[0], "Home");
    EXPECT_EQ(r[1], "pop.home.test");
    EXPECT_EQ(r[2], "ann");
    // Only shows that the password is not stored as typed. That it can be recovered is shown by
    // the fresh load at the end of the test.
    EXPECT_NE(r[3], "s3cret pw");
    EXPECT_FALSE(r[3].isEmpty());
    EXPECT_EQ(r[4], "1");
    // Saving one account also writes an empty Server2, the marker at which a load stops. The
    // comparison fails for a missing key too, since an empty optional does not equal a string.
    EXPECT_EQ(stored("Server2", "ServerList"), "");

    ProgramState again;
    ProgramSettings::LoadAccounts(again);
    ASSERT_EQ(again.Accounts.Count(), 1);
    EXPECT_EQ(again.Accounts(1).Password, "s3cret pw");
}

// One row of the table: the text typed into each field. name becomes part of the test's name, so
// it must be unique and made of letters, digits or underscores.
struct MissingCase
{
    const char* name;
    const char* desc;
    const char* server;
    const char* user;
    const char* pw;
};

// Takes the window and the helpers from AccountEditorTest and the table row from
// WithParamInterface.
class MissingData : public AccountEditorTest, public ::testing::WithParamInterface<MissingCase>
{
};

TEST_P(MissingData, OneMessageFocusInServerBoxDialogStaysOpen)
{
    const MissingCase& c = GetParam();
    withDialog(&SettingsWindow::addButton, [&](AccountDialog& d) {
        fill(d, QString::fromUtf8(c.desc), QString::fromUtf8(c.server), QString::fromUtf8(c.user),
             QString::fromUtf8(c.pw));
        // Puts the focus somewhere other than the server box, so finding it there afterwards
        // proves that the refused OK moved it, even when the server is not the empty field.
        d.userNameEdit->setFocus();
        QTest::mouseClick(d.okButton, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(boxes.count(), 1);
        // EXPECT_EQ goes on after a failure, so last() must be kept from an empty list.
        if (boxes.count()) {
            EXPECT_EQ(boxes.last().prompt, "Missing data!");
            EXPECT_EQ(boxes.last().title, "ERROR");
            EXPECT_EQ(boxes.last().icon(), nb::MsgBox::Exclamation);
        }
        EXPECT_EQ(d.focusWidget(), d.serverEdit);
        EXPECT_EQ(d.descriptionEdit->text(), QString::fromUtf8(c.desc));
        EXPECT_EQ(d.passwordEdit->text(), QString::fromUtf8(c.pw));
        return d.cancelButton;
    });
    EXPECT_EQ(state->Accounts.Count(), 0);
    // The key must be absent, not just empty: even the end marker would mean that a save had run.
    EXPECT_FALSE(stored("Server1", "ServerList").has_value());
}

// Four rows leave out one field each. "All" leaves out all four and still expects a single
// message.
INSTANTIATE_TEST_SUITE_P(Table, MissingData,
                         ::testing::Values(MissingCase{"Description", "", "pop", "u", "p"},
                                           MissingCase{"Server", "D", "", "u", "p"},
                                           MissingCase{"User", "D", "pop", "", "p"},
                                           MissingCase{"Password", "D", "pop", "u", ""},
                                           MissingCase{"All", "", "", "", ""}),
                         [](const auto& i) { return std::string(i.param.name); });

// A user name or password of one blank counts as data and is kept untrimmed. Descriptions need not
// be unique, so accounts are told apart by position.
TEST_F(AccountEditorTest, BlanksAreNotMissingAndDuplicatesAreAccepted)
{
    add(QStringLiteral("Same"), QStringLiteral("a.test"), QStringLiteral(" "), QStringLiteral(" "));
    add(QStringLiteral("Same"), QStringLiteral("b.test"), QStringLiteral("bob"), QStringLiteral("pw"));
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_EQ(state->Accounts.Count(), 2);
    EXPECT_EQ(form->accountBox->itemText(0), "Same");
    EXPECT_EQ(form->accountBox->itemText(1), "Same");
    // A new account is added at the end and selected: the second one is index 1, and the labels
    // show its server.
    EXPECT_EQ(form->accountBox->currentIndex(), 1);
    EXPECT_EQ(form->serverField->text(), "b.test");
    EXPECT_EQ(state->Accounts(1).Username, " ");
}

TEST_F(AccountEditorTest, BarInAFieldRoundTripsThroughTheStore)
{
    // The bar separates the fields of a record, so it must be encoded in the store. "a%7Cb" guards
    // the reverse direction: if only bars were escaped and the percent sign left alone, this text
    // would come back as "a|b".
    add(QStringLiteral("Work|Home"), QStringLiteral("pop|x"), QStringLiteral("a%7Cb"), QStringLiteral("p|w"));
    ProgramState again;
    const auto load = ProgramSettings::LoadAccounts(again);
    ASSERT_EQ(again.Accounts.Count(), 1);
    EXPECT_EQ(load.Descriptions, QStringList{"Work|Home"});
    EXPECT_EQ(again.Accounts(1).Server, "pop|x");
    EXPECT_EQ(again.Accounts(1).Username, "a%7Cb");
    EXPECT_EQ(again.Accounts(1).Password, "p|w");
}

// Removing A leaves B and C, so C moves to index 1, Accounts(2) and Server2. The change is then
// made on an account whose position is no longer the one it was added at.
TEST_F(AccountEditorTest, ChangeKeepsTheDescriptionAndSavesTheWholeList)
{
    add(QStringLiteral("A"), QStringLiteral("a.test"), QStringLiteral("ua"), QStringLiteral("pa"));
    add(QStringLiteral("B"), QStringLiteral("b.test"), QStringLiteral("ub"), QStringLiteral("pb"));
    add(QStringLiteral("C"), QStringLiteral("c.test"), QStringLiteral("uc"), QStringLiteral("pc"));
    form->accountBox->setCurrentIndex(0);
    QTest::mouseClick(form->removeButton, Qt::LeftButton); // saved at once
    EXPECT_EQ(record(1)[0], "B");
    EXPECT_EQ(stored("Server3", "ServerList"), "");
    form->accountBox->setCurrentIndex(1);
    withDialog(&SettingsWindow::changeButton, [&](AccountDialog& d) {
        EXPECT_FALSE(d.descriptionEdit->isEnabled());
        EXPECT_EQ(d.descriptionEdit->text(), "C");
        EXPECT_EQ(d.serverEdit->text(), "c.test");
        EXPECT_EQ(d.passwordEdit->text(), "pc");
        EXPECT_TRUE(d.includeBox->isChecked());
        fill(d, QString(), QStringLiteral("c2.test"), QStringLiteral("uc2"), QStringLiteral("pc2"));
        d.includeBox->setChecked(false);
        return d.okButton;
    });
    EXPECT_EQ(form->accountBox->currentIndex(), 1);
    EXPECT_EQ(form->accountBox->itemText(1), "C");
    EXPECT_EQ(form->serverField->text(), "c2.test");
    EXPECT_EQ(form->userNameField->text(), "uc2");
    EXPECT_EQ(state->Accounts(2).Description, "C");
    EXPECT_EQ(state->Accounts(2).Include, 0);
    // The whole list is written again, so the neighbour B and the end marker in Server3 must come
    // out as they were.
    EXPECT_EQ(record(1)[0], "B");
    EXPECT_EQ(record(2)[1], "c2.test");
    EXPECT_EQ(record(2)[4], "0");
    EXPECT_EQ(stored("Server3", "ServerList"), "");
}

TEST_F(AccountEditorTest, CancelAfterChangeLeavesAccountAndStore)
{
    add(QStringLiteral("A"), QStringLiteral("a.test"), QStringLiteral("ua"), QStringLiteral("pa"));
    // Keeps the complete record, with the protected password and the include flag, so that a
    // change to any field would show.
    const QString before = stored("Server1", "ServerList").value_or(QString());
    withDialog(&SettingsWindow::changeButton, [&](AccountDialog& d) {
        fill(d, QString(), QStringLiteral("zzz"), QStringLiteral("zzz"), QStringLiteral("zzz"));
        return d.cancelButton;
    });
    EXPECT_EQ(state->Accounts(1).Server, "a.test");
    EXPECT_EQ(stored("Server1", "ServerList"), before);
}

TEST_F(AccountEditorTest, EnterIsOkAndEscapeIsCancel)
{
    add(QStringLiteral("A"), QStringLiteral("a.test"), QStringLiteral("ua"), QStringLiteral("pa"));
    struct KeyCase
    {
        Qt::Key key;
        bool onCancel; // the focus on the Cancel button, not in a field
        bool saves;
    };
    // The rows share one account, so their order matters: the first two save s1.test and s2.test,
    // and the other three must leave s2.test in place. Return on the focused Cancel button cancels
    // instead of saving.
    const KeyCase cases[] = {{Qt::Key_Return, false, true}, {Qt::Key_Enter, false, true},
                             {Qt::Key_Escape, false, false}, {Qt::Key_Return, true, false},
                             {Qt::Key_Escape, true, false}};
    int n = 0;
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(n);
        // A new server name per row, s1.test to s5.test, keeps a saved edit from looking like the
        // old value.
        const QString server = QStringLiteral("s%1.test").arg(++n);
        const QString before = state->Accounts(1).Server;
        bool closed = false;
        withDialog(&SettingsWindow::changeButton, [&](AccountDialog& d) {
            fill(d, QString(), server, QStringLiteral("u"), QStringLiteral("p"));
            QWidget* target = d.serverEdit;
            if (c.onCancel) {
                d.cancelButton->setFocus(Qt::TabFocusReason);
                target = d.cancelButton;
            }
            QTest::keyClick(target, c.key);
            // Must be read here, before withDialog gets the chance to reject a dialog that stayed
            // open. Returning nullptr leaves the key as the only thing that can have closed it.
            closed = !d.isVisible();
            return nullptr;
        });
        EXPECT_TRUE(closed);
        EXPECT_EQ(state->Accounts(1).Server, c.saves ? server : before);
    }
}

TEST_F(AccountEditorTest, RemovingShiftsTheRestAndTheLastEmptiesTheLabels)
{
    add(QStringLiteral("A"), QStringLiteral("a.test"), QStringLiteral("ua"), QStringLiteral("pa"));
    add(QStringLiteral("B"), QStringLiteral("b.test"), QStringLiteral("ub"), QStringLiteral("pb"));
    add(QStringLiteral("C"), QStringLiteral("c.test"), QStringLiteral("uc"), QStringLiteral("pc"));
    // Removes B, the middle account: C moves up to index 1 and Accounts(2), and the selection
    // falls back to A.
    form->accountBox->setCurrentIndex(1);
    QTest::mouseClick(form->removeButton, Qt::LeftButton);
    ASSERT_EQ(form->accountBox->count(), 2);
    EXPECT_EQ(form->accountBox->itemText(1), "C");
    EXPECT_EQ(state->Accounts(2).Description, "C");
    EXPECT_EQ(form->accountBox->currentIndex(), 0);
    EXPECT_EQ(form->serverField->text(), "a.test");
    // Saved at once: a restart (a log-out, a signal) must not bring it back.
    EXPECT_EQ(record(1)[0], "A");
    EXPECT_EQ(record(2)[0], "C");
    EXPECT_EQ(record(3), QStringList({""}));
    EXPECT_EQ(boxes.count(), 0);

    // No account is selected between the clicks: the window itself has to select a remaining one
    // after each removal, or the second click would have nothing to remove.
    QTest::mouseClick(form->removeButton, Qt::LeftButton);
    QTest::mouseClick(form->removeButton, Qt::LeftButton);
    EXPECT_EQ(form->accountBox->count(), 0);
    EXPECT_EQ(state->Accounts.Count(), 0);
    EXPECT_EQ(form->serverField->text(), "");
    EXPECT_EQ(form->userNameField->text(), "");
    EXPECT_FALSE(form->changeButton->isEnabled());
    EXPECT_FALSE(form->removeButton->isEnabled());
    EXPECT_TRUE(form->addButton->isEnabled());
    ProgramState restarted;
    EXPECT_EQ(ProgramSettings::LoadAccounts(restarted).Descriptions, QStringList());
}

// A save that does not reach the disk (here a full one) is not silent: the
// user is told, the account stays for this run, and the store keeps the list
// it had until a later save succeeds.
TEST_F(AccountEditorTest, SaveOnAFullDiskTellsTheUserAndKeepsTheStoredList)
{
    nbtest::SmallDisk disk(home.path() + QStringLiteral("/config"));
    // The test needs a mounted disk, so it is skipped with the reason where none can be mounted.
    if (!disk.isMounted())
        GTEST_SKIP() << disk.reason().toStdString();
    // Shows first that saving works on this disk while it has room, so the later failure comes
    // from filling it.
    add(QStringLiteral("Home"), QStringLiteral("pop.home.test"), QStringLiteral("ann"), QStringLiteral("pw1"));
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_TRUE(disk.fill());

    add(QStringLiteral("Work"), QStringLiteral("pop.work.test"), QStringLiteral("bob"), QStringLiteral("pw2"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, "The settings could not be saved!");
    EXPECT_EQ(boxes.last().title, "ERROR");
    EXPECT_EQ(boxes.last().icon(), nb::MsgBox::Exclamation);
    EXPECT_EQ(state->Accounts.Count(), 2);
    EXPECT_EQ(form->accountBox->count(), 2);
    {
        ProgramState restarted;
        EXPECT_EQ(ProgramSettings::LoadAccounts(restarted).Descriptions, QStringList({"Home"}));
    }

    // Home's new server now exists in memory only. The edit matters at the end of the test, where
    // it must reach the store through the save of another account.
    form->accountBox->setCurrentIndex(0);
    withDialog(&SettingsWindow::changeButton, [&](AccountDialog& d) {
        fill(d, QString(), QStringLiteral("pop2.home.test"), QStringLiteral("ann"), QStringLiteral("pw1"));
        return d.okButton;
    });
    EXPECT_EQ(boxes.count(), 2) << "a change is a save too";

    form->accountBox->setCurrentIndex(1);
    QTest::mouseClick(form->removeButton, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 3) << "a removal is a save too";
    EXPECT_EQ(boxes.last().prompt, "The settings could not be saved!");
    EXPECT_EQ(state->Accounts.Count(), 1);
    form->accountBox->setCurrentIndex(0);
    // Adds Work again after its removal. That save fails too, which makes the fourth message.
    add(QStringLiteral("Work"), QStringLiteral("pop.work.test"), QStringLiteral("bob"), QStringLiteral("pw2"));
    EXPECT_EQ(boxes.count(), 4);

    disk.free();
    // This save writes the whole list from memory, so it also stores what the failed ones could
    // not: Home with pop2.home.test and the second Work. The box count staying at four shows that
    // it succeeded.
    add(QStringLiteral("Club"), QStringLiteral("pop.club.test"), QStringLiteral("cy"), QStringLiteral("pw3"));
    EXPECT_EQ(boxes.count(), 4);
    ProgramState restarted;
    EXPECT_EQ(ProgramSettings::LoadAccounts(restarted).Descriptions, QStringList({"Home", "Work", "Club"}));
    EXPECT_EQ(restarted.Accounts(1).Server, "pop2.home.test");
    EXPECT_EQ(restarted.Accounts(2).Password, "pw2");
}
