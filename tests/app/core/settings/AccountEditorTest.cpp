/*
 * Drives the account editor as a user would: buttons of the main window open the modal setup
 * dialog, and key strokes and clicks fill and close it. The tests then compare three places that
 * have to agree after a save: the main window's list and labels, the accounts in the program
 * state, and the records in the settings store. Loading the store into a second ProgramState plays
 * the part of a restarted program. Combo box indexes start at 0, while accounts in the state and
 * record numbers start at 1.
 */
#include "SettingsFixture.h"

#include "app/core/frmServerSetup.h"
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

class AccountEditorTest : public SettingsFixture
{
public:
    void SetUp() override
    {
        fullLoad();
        showWindow();
    }

    // Runs `inDialog` on the account dialog once it is open, then presses
    // the button it returns (nullptr: none).
    void withDialog(QPushButton* frmMain::*opener, const std::function<QPushButton*(frmServerSetup&)>& inDialog)
    {
        bool ran = false;
        // The click further down does not return while the modal dialog is open, so the work is
        // queued first and runs inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<frmServerSetup*>(QApplication::activeModalWidget());
            // A failed assertion leaves just this lambda; `ran` then stays false and the check
            // after the click fails as well.
            ASSERT_NE(dlg, nullptr);
            dlg->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dlg));
            ran = true;
            QPushButton* press = inDialog(*dlg);
            if (press)
                QTest::mouseClick(press, Qt::LeftButton);
            // The pressed button may have left the dialog open, or there was none to press.
            // Without this the opening click would not return and the test would hang.
            if (dlg->isVisible() && QApplication::activeModalWidget() == dlg)
                dlg->reject(); // never leave a modal dialog behind
        });
        QTest::mouseClick(form.get()->*opener, Qt::LeftButton);
        EXPECT_TRUE(ran);
    }

    static void fill(frmServerSetup& d, const QString& desc, const QString& server, const QString& user,
                     const QString& pw)
    {
        // The description is locked when an account is changed. The check also protects its text,
        // because clear() works on a disabled box too.
        if (d.txtDescription->isEnabled()) {
            d.txtDescription->clear();
            QTest::keyClicks(d.txtDescription, desc);
        }
        d.txtPOP3Server->clear();
        QTest::keyClicks(d.txtPOP3Server, server);
        d.txtUsername->clear();
        QTest::keyClicks(d.txtUsername, user);
        d.txtPassword->clear();
        QTest::keyClicks(d.txtPassword, pw);
    }

    void add(const QString& desc, const QString& server, const QString& user, const QString& pw)
    {
        withDialog(&frmMain::cmdAdd, [&](frmServerSetup& d) {
            fill(d, desc, server, user, pw);
            return d.cmdOK;
        });
    }

    // Splits a stored account into its fields: description, server, user, protected password and
    // the include flag. A missing record gives a list with one empty string, so index 0 can be
    // read in any case but higher ones need a size check first.
    QStringList record(int n) const
    {
        return stored(QStringLiteral("Server%1").arg(n), QStringLiteral("ServerList")).value_or(QString()).split('|');
    }
};

TEST_F(AccountEditorTest, AddOpensAnEmptyDialogAndSavesTheAccountProtected)
{
    withDialog(&frmMain::cmdAdd, [&](frmServerSetup& d) {
        EXPECT_EQ(d.windowTitle(), "Setup POP3-Server");
        EXPECT_TRUE(d.txtDescription->isEnabled());
        EXPECT_TRUE(d.chkInclude->isChecked());
        EXPECT_EQ(d.txtPassword->echoMode(), QLineEdit::Password);
        EXPECT_EQ(d.chkInclude->text(), "Include in CheckMail");
        EXPECT_EQ(d.cmdOK->text(), "&Ok");
        EXPECT_EQ(d.cmdCancel->text(), "&Cancel");
        EXPECT_FALSE(d.cmdOK->isDefault() || d.cmdOK->autoDefault() || d.cmdCancel->autoDefault());
        fill(d, QStringLiteral("Home"), QStringLiteral("pop.home.test"), QStringLiteral("ann"),
             QStringLiteral("s3cret pw"));
        // Nine stars for the nine characters of "s3cret pw", the blank included.
        EXPECT_EQ(d.txtPassword->displayText(), QString(9, QLatin1Char('*')));
        d.grab().save(nbtest::outputDir(QStringLiteral("settings")) + QStringLiteral("/frmServerSetup.png"));
        return d.cmdOK;
    });
    ASSERT_EQ(state->ServerList.Count(), 1);
    EXPECT_EQ(form->cmbServerList->count(), 1);
    EXPECT_EQ(form->cmbServerList->currentIndex(), 0);
    EXPECT_EQ(form->txtServer->text(), "pop.home.test");
    EXPECT_EQ(form->txtUsername->text(), "ann");
    EXPECT_TRUE(form->cmdChange->isEnabled());
    EXPECT_TRUE(form->cmdRemove->isEnabled());

    const QStringList r = record(1);
    ASSERT_EQ(r.size(), 5);
    EXPECT_EQ(r[0], "Home");
    EXPECT_EQ(r[1], "pop.home.test");
    EXPECT_EQ(r[2], "ann");
    // The password must not be stored as typed, yet it must not be lost either; the reload below
    // shows that it can be read back.
    EXPECT_NE(r[3], "s3cret pw");
    EXPECT_FALSE(r[3].isEmpty());
    EXPECT_EQ(r[4], "1");
    // An empty record follows the last account. It has to exist: a record that was never written
    // would be nullopt, which does not equal an empty string.
    EXPECT_EQ(stored("Server2", "ServerList"), "");

    ProgramState again;
    modReg::LoadServerList(again);
    ASSERT_EQ(again.ServerList.Count(), 1);
    EXPECT_EQ(again.ServerList(1).Password, "s3cret pw");
}

// One row for each way to leave a required box empty; the name becomes the suffix of the test's
// name.
struct MissingCase
{
    const char* name;
    const char* desc;
    const char* server;
    const char* user;
    const char* pw;
};

class MissingData : public AccountEditorTest, public ::testing::WithParamInterface<MissingCase>
{
};

TEST_P(MissingData, OneMessageFocusInServerBoxDialogStaysOpen)
{
    const MissingCase& c = GetParam();
    withDialog(&frmMain::cmdAdd, [&](frmServerSetup& d) {
        fill(d, QString::fromUtf8(c.desc), QString::fromUtf8(c.server), QString::fromUtf8(c.user),
             QString::fromUtf8(c.pw));
        // Focus is put in another box first, so that finding it in the server box afterwards shows
        // that the refused OK moved it there, whichever field was empty.
        d.txtUsername->setFocus();
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        // One message however many fields are missing: the row "All" leaves four empty and still
        // expects a single box.
        EXPECT_EQ(boxes.count(), 1);
        if (boxes.count()) {
            EXPECT_EQ(boxes.last().prompt, "Missing data!");
            EXPECT_EQ(boxes.last().title, "ERROR");
            EXPECT_EQ(boxes.last().icon(), nb::MsgBox::Exclamation);
        }
        EXPECT_EQ(d.focusWidget(), d.txtPOP3Server);
        EXPECT_EQ(d.txtDescription->text(), QString::fromUtf8(c.desc));
        EXPECT_EQ(d.txtPassword->text(), QString::fromUtf8(c.pw));
        return d.cmdCancel;
    });
    EXPECT_EQ(state->ServerList.Count(), 0);
    // The record does not exist at all, so the refused dialog did not even save an empty list.
    EXPECT_FALSE(stored("Server1", "ServerList").has_value());
}

INSTANTIATE_TEST_SUITE_P(Table, MissingData,
                         ::testing::Values(MissingCase{"Description", "", "pop", "u", "p"},
                                           MissingCase{"Server", "D", "", "u", "p"},
                                           MissingCase{"User", "D", "pop", "", "p"},
                                           MissingCase{"Password", "D", "pop", "u", ""},
                                           MissingCase{"All", "", "", "", ""}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(AccountEditorTest, BlanksAreNotMissingAndDuplicatesAreAccepted)
{
    // A single blank counts as input for the user name and the password, and it is kept untrimmed,
    // as the last check shows.
    add(QStringLiteral("Same"), QStringLiteral("a.test"), QStringLiteral(" "), QStringLiteral(" "));
    add(QStringLiteral("Same"), QStringLiteral("b.test"), QStringLiteral("bob"), QStringLiteral("pw"));
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_EQ(state->ServerList.Count(), 2);
    EXPECT_EQ(form->cmbServerList->itemText(0), "Same");
    EXPECT_EQ(form->cmbServerList->itemText(1), "Same");
    // The newly added account becomes the selected one, although its description equals that of
    // the first.
    EXPECT_EQ(form->cmbServerList->currentIndex(), 1);
    EXPECT_EQ(form->txtServer->text(), "b.test");
    EXPECT_EQ(state->ServerList(1).Username, " ");
}

TEST_F(AccountEditorTest, BarInAFieldRoundTripsThroughTheStore)
{
    // The bar separates the fields of a record, so it has to be escaped on saving. The user name
    // already looks like an escaped bar and must come back as typed instead of turning into "a|b".
    add(QStringLiteral("Work|Home"), QStringLiteral("pop|x"), QStringLiteral("a%7Cb"), QStringLiteral("p|w"));
    ProgramState again;
    const auto load = modReg::LoadServerList(again);
    ASSERT_EQ(again.ServerList.Count(), 1);
    EXPECT_EQ(load.Descriptions, QStringList{"Work|Home"});
    EXPECT_EQ(again.ServerList(1).Server, "pop|x");
    EXPECT_EQ(again.ServerList(1).Username, "a%7Cb");
    EXPECT_EQ(again.ServerList(1).Password, "p|w");
}

TEST_F(AccountEditorTest, ChangeKeepsTheDescriptionAndSavesTheWholeList)
{
    add(QStringLiteral("A"), QStringLiteral("a.test"), QStringLiteral("ua"), QStringLiteral("pa"));
    add(QStringLiteral("B"), QStringLiteral("b.test"), QStringLiteral("ub"), QStringLiteral("pb"));
    add(QStringLiteral("C"), QStringLiteral("c.test"), QStringLiteral("uc"), QStringLiteral("pc"));
    form->cmbServerList->setCurrentIndex(0);
    QTest::mouseClick(form->cmdRemove, Qt::LeftButton); // not saved yet
    // Removing A changes the list in memory alone, so the store still has C as its third record.
    // In the window C has moved up to index 1, which is selected next.
    EXPECT_EQ(record(3)[0], "C");
    form->cmbServerList->setCurrentIndex(1);
    withDialog(&frmMain::cmdChange, [&](frmServerSetup& d) {
        EXPECT_FALSE(d.txtDescription->isEnabled());
        EXPECT_EQ(d.txtDescription->text(), "C");
        EXPECT_EQ(d.txtPOP3Server->text(), "c.test");
        EXPECT_EQ(d.txtPassword->text(), "pc");
        EXPECT_TRUE(d.chkInclude->isChecked());
        // The empty description is not typed, because fill() skips the disabled box; the account
        // must still be called C afterwards.
        fill(d, QString(), QStringLiteral("c2.test"), QStringLiteral("uc2"), QStringLiteral("pc2"));
        d.chkInclude->setChecked(false);
        return d.cmdOK;
    });
    EXPECT_EQ(form->cmbServerList->currentIndex(), 1);
    EXPECT_EQ(form->cmbServerList->itemText(1), "C");
    EXPECT_EQ(form->txtServer->text(), "c2.test");
    EXPECT_EQ(form->txtUsername->text(), "uc2");
    EXPECT_EQ(state->ServerList(2).Description, "C");
    EXPECT_EQ(state->ServerList(2).Include, 0);
    // Saving the change writes the whole list, and with it the earlier removal: B moves from
    // record 2 to 1, C from 3 to 2, and record 3 is overwritten with an empty one.
    EXPECT_EQ(record(1)[0], "B");
    EXPECT_EQ(record(2)[1], "c2.test");
    EXPECT_EQ(record(2)[4], "0");
    EXPECT_EQ(stored("Server3", "ServerList"), "");
}

TEST_F(AccountEditorTest, CancelAfterChangeLeavesAccountAndStore)
{
    add(QStringLiteral("A"), QStringLiteral("a.test"), QStringLiteral("ua"), QStringLiteral("pa"));
    // The complete record is compared later, so even a password protected anew on Cancel would be
    // noticed if its stored form differed.
    const QString before = stored("Server1", "ServerList").value_or(QString());
    withDialog(&frmMain::cmdChange, [&](frmServerSetup& d) {
        fill(d, QString(), QStringLiteral("zzz"), QStringLiteral("zzz"), QStringLiteral("zzz"));
        return d.cmdCancel;
    });
    EXPECT_EQ(state->ServerList(1).Server, "a.test");
    EXPECT_EQ(stored("Server1", "ServerList"), before);
    // Enter and Escape press neither button.
    withDialog(&frmMain::cmdChange, [&](frmServerSetup& d) {
        QTest::keyClick(d.txtPOP3Server, Qt::Key_Return);
        QTest::keyClick(d.txtPOP3Server, Qt::Key_Escape);
        EXPECT_TRUE(d.isVisible());
        return d.cmdCancel;
    });
}

TEST_F(AccountEditorTest, RemovingShiftsTheRestAndTheLastEmptiesTheLabels)
{
    add(QStringLiteral("A"), QStringLiteral("a.test"), QStringLiteral("ua"), QStringLiteral("pa"));
    add(QStringLiteral("B"), QStringLiteral("b.test"), QStringLiteral("ub"), QStringLiteral("pb"));
    add(QStringLiteral("C"), QStringLiteral("c.test"), QStringLiteral("uc"), QStringLiteral("pc"));
    // Removing the middle one of three shows both effects: C moves from place 3 to 2 in the state,
    // and the selection goes back to the first account.
    form->cmbServerList->setCurrentIndex(1);
    QTest::mouseClick(form->cmdRemove, Qt::LeftButton);
    ASSERT_EQ(form->cmbServerList->count(), 2);
    EXPECT_EQ(form->cmbServerList->itemText(1), "C");
    EXPECT_EQ(state->ServerList(2).Description, "C");
    EXPECT_EQ(form->cmbServerList->currentIndex(), 0);
    EXPECT_EQ(form->txtServer->text(), "a.test");
    EXPECT_EQ(record(2)[0], "B"); // the store follows at the next save

    // Two more removals empty the list. Change and Remove need a selected account and are disabled
    // then, while Add stays usable.
    QTest::mouseClick(form->cmdRemove, Qt::LeftButton);
    QTest::mouseClick(form->cmdRemove, Qt::LeftButton);
    EXPECT_EQ(form->cmbServerList->count(), 0);
    EXPECT_EQ(state->ServerList.Count(), 0);
    EXPECT_EQ(form->txtServer->text(), "");
    EXPECT_EQ(form->txtUsername->text(), "");
    EXPECT_FALSE(form->cmdChange->isEnabled());
    EXPECT_FALSE(form->cmdRemove->isEnabled());
    EXPECT_TRUE(form->cmdAdd->isEnabled());
}

// A save that does not reach the disk (here a full one) is not silent: the
// user is told, the account stays for this run, and the store keeps the list
// it had until a later save succeeds.
TEST_F(AccountEditorTest, SaveOnAFullDiskTellsTheUserAndKeepsTheStoredList)
{
    // The small disk is mounted where the fixture keeps its settings, so that it can be filled
    // without touching the real one. Where mounting is not possible the test is skipped.
    nbtest::SmallDisk disk(home.path() + QStringLiteral("/config"));
    if (!disk.isMounted())
        GTEST_SKIP() << disk.reason().toStdString();
    add(QStringLiteral("Home"), QStringLiteral("pop.home.test"), QStringLiteral("ann"), QStringLiteral("pw1"));
    // This first save succeeds and gives the store a known content, the list with Home, to fall
    // back on.
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_TRUE(disk.fill());

    add(QStringLiteral("Work"), QStringLiteral("pop.work.test"), QStringLiteral("bob"), QStringLiteral("pw2"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, "The settings could not be saved!");
    EXPECT_EQ(boxes.last().title, "ERROR");
    EXPECT_EQ(boxes.last().icon(), nb::MsgBox::Exclamation);
    EXPECT_EQ(state->ServerList.Count(), 2);
    EXPECT_EQ(form->cmbServerList->count(), 2);
    {
        // What a restart would find: Work is in memory but did not reach the disk, and the failed
        // save has not damaged the older list.
        ProgramState restarted;
        EXPECT_EQ(modReg::LoadServerList(restarted).Descriptions, QStringList({"Home"}));
    }

    form->cmbServerList->setCurrentIndex(0);
    withDialog(&frmMain::cmdChange, [&](frmServerSetup& d) {
        fill(d, QString(), QStringLiteral("pop2.home.test"), QStringLiteral("ann"), QStringLiteral("pw1"));
        return d.cmdOK;
    });
    EXPECT_EQ(boxes.count(), 2) << "a change is a save too";

    disk.free();
    // With space again, adding Club saves the complete list. Work and the new server of Home,
    // whose own saves failed, reach the store along with it, and no third message appears.
    add(QStringLiteral("Club"), QStringLiteral("pop.club.test"), QStringLiteral("cy"), QStringLiteral("pw3"));
    EXPECT_EQ(boxes.count(), 2);
    ProgramState restarted;
    EXPECT_EQ(modReg::LoadServerList(restarted).Descriptions, QStringList({"Home", "Work", "Club"}));
    EXPECT_EQ(restarted.ServerList(1).Server, "pop2.home.test");
    EXPECT_EQ(restarted.ServerList(2).Password, "pw2");
}
