/*
 * Runs the program's own mail check against a live Dovecot server and asserts on what the user
 * would notice: the message list, the tray state and tip, and the character's log. One server is
 * started for the whole run and shared, so the fixture empties mailboxes and notes the session
 * totals before a test begins. A test then puts mail in a mailbox, adds accounts, calls check()
 * and reads the program state; clearing NewMailPending between checks makes the next one start a
 * fresh list. Failures that Dovecot will not produce on demand come from a scripted POP3 server or
 * from a relay that drops chosen server lines.
 */
#include "tests/app/mail/check/CheckMailFixture.h"
#include "tests/support/DovecotServer.h"
#include "tests/support/TcpRelay.h"
#include "tests/platform/pop3/HostilePop3Cases.h"
#include "tests/platform/pop3/ScriptedPop3Server.h"

#include "app/mail/KnownMessageIds.h"
#include "app/tray/TrayWindow.h"
#include "app/windows/AccountDialog.h"
#include "app/windows/NewMessagesWindow.h"
#include "app/windows/SettingsWindow.h"
#include "platform/pop3/Pop3Client.h"
#include "app/settings/ProgramSettings.h"
#include "platform/pop3/Pop3Control.h"
#include "platform/protection/DataProtection.h"
#include "platform/protection/KeyFileStore.h"
#include "platform/protection/PasswordField.h"
#include "platform/settings/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Registered as a googletest environment, so the server is started once before the first test and
// not once per test. The price is that mailboxes and session counts carry over from one test to
// the next; CheckMailDovecot::SetUp deals with that.
class Dovecot : public ::testing::Environment
{
public:
    void SetUp() override
    {
        server = new nbtest::DovecotServer;
        // Each password is the user name plus "-pw", for example "alice-pw". account() builds the
        // same string when a test gives no password, so the two must change together.
        for (const char* u : {"alice", "bob", "carol", "dora"})
            server->addUser(QString::fromLatin1(u), QString::fromLatin1(u) + QStringLiteral("-pw"));
        // A fatal failure here makes googletest skip the tests, so the fixture's constructor can
        // dereference the pointer without a check of its own.
        ASSERT_TRUE(server->start()) << server->errorText().toStdString();
    }
    void TearDown() override
    {
        delete server;
        server = nullptr;
    }
    // Static because googletest constructs the fixtures itself and gives them no way to reach the
    // environment object.
    static inline nbtest::DovecotServer* server = nullptr;
};
// The variable is there only so that the registration runs during static initialisation, before
// the tests start. Googletest takes ownership of the object and deletes it.
const auto* const dovecot = ::testing::AddGlobalTestEnvironment(new Dovecot);

// `from` goes into the header as it stands, so it can be a bare address or a quoted name with an
// address in angle brackets. The To line names alice whichever mailbox the message is put in. The
// default body is what ListsEachMessageOnceARunAndAnnouncesTheCount looks for.
QByteArray message(const QByteArray& from, const QByteArray& subject, const QByteArray& body = "Hello there.")
{
    return "From: " + from + "\r\nTo: alice@example.org\r\nSubject: " + subject +
           "\r\nDate: Tue, 15 Dec 2026 10:30:00 +0000\r\nMIME-Version: 1.0\r\n"
           "Content-Type: text/plain; charset=utf-8\r\n\r\n" +
           body + "\r\n";
}

// Joins the program fixture to the shared server. Tests here may assume empty mailboxes for alice,
// bob and carol, and a program that is given the server's certificate as trusted.
class CheckMailDovecot : public CheckMailFixture
{
protected:
    CheckMailDovecot()
        : pop(*Dovecot::server)
        , trust("SSL_CERT_FILE", pop.certificatePath())
    {
    }
    // The mailboxes are emptied and the totals taken before the base SetUp brings in the program,
    // so whatever it does on the server counts as part of the test. dora is left out: the one test
    // that uses her mailbox empties it itself.
    void SetUp() override
    {
        ASSERT_TRUE(pop.isRunning());
        for (const char* u : {"alice", "bob", "carol"})
            pop.clearMailbox(QString::fromLatin1(u));
        before = pop.sessionTotals();
        CheckMailFixture::SetUp();
    }
    // An empty password means the user's right one, so this helper cannot make an account without
    // a password. `include` 0 adds the account but keeps it out of the check.
    void account(const QString& user, int include = 1, const QString& password = {})
    {
        addAccount(pop.hostAndPort(), user, password.isEmpty() ? user + "-pw" : password, include);
    }
    // Sessions of `user` since the test began (all users when empty).
    int sessions(const QString& user = {}) const
    {
        return pop.sessionTotals(user).sessions - (user.isEmpty() ? before.sessions : 0);
    }
    TrayWindow& tray() { return *program().Forms.Tray(); }

    // Must stay declared before `trust`: members are initialised in declaration order, and `trust`
    // takes the certificate path from `pop`.
    nbtest::DovecotServer& pop;
    ScopedEnv trust;
    // Totals over all users at the start of the test. Tests wait for before.sessions + 1 to know
    // that the server has counted the session they caused.
    nbtest::DovecotServer::SessionTotals before;
};

// Closing the window acknowledges the mail, so an open window shows what a
// later check adds: the user is never taken to have seen mail never shown.
TEST_F(CheckMailDovecot, AnOpenWindowShowsWhatALaterCheckAdds)
{
    pop.addMessage("alice", message("ann@example.org", "Lunch", "First body."));
    account("alice");
    check();
    ASSERT_EQ(state().NewMessages.Count(), 1);
    NewMessagesWindow& w = tray().Messages();
    w.SetupForm();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.topCaption(), "There is 1 unread message");
    // The body view follows the current row, so moving the current cell is enough to bring up the
    // message text.
    w.messageList->setCurrentCell(0, 1);
    ASSERT_TRUE(w.bodyView->toPlainText().contains("First body."));

    // The window is still open and the mail still pending, so this check has to add to the list
    // instead of starting a new one.
    pop.addMessage("alice", message("bob@example.org", "Report", "Second body."));
    check();
    ASSERT_EQ(state().NewMessages.Count(), 2);
    ASSERT_EQ(w.messageList->rowCount(), 2);
    EXPECT_EQ(w.topCaption(), "There are 2 unread messages");
    EXPECT_EQ(w.messageList->item(0, 1)->text(), "Lunch");
    EXPECT_EQ(w.messageList->item(1, 0)->text(), "bob@example.org");
    EXPECT_EQ(w.messageList->item(1, 1)->text(), "Report");
    // Rows count from 0 and keys from 1, so row 1, the second message, has the key K2.
    EXPECT_EQ(w.rowKey(1), "K2");
    EXPECT_EQ(w.messageList->currentRow(), 0) << "the selection stays";
    EXPECT_TRUE(w.bodyView->toPlainText().contains("First body.")) << "and so does its text";
    w.messageList->setCurrentCell(1, 1);
    EXPECT_TRUE(w.bodyView->toPlainText().contains("Second body."));

    // A check with nothing new leaves the window as it is.
    check();
    EXPECT_EQ(w.messageList->rowCount(), 2);
    EXPECT_EQ(w.messageList->currentRow(), 1);

    // Closing acknowledges both; neither is listed again.
    w.close();
    // Closing must clear NewMailPending. That makes the next check start an empty list, and
    // because both messages are already known the list stays empty although they are still in the
    // mailbox.
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(state().NewMailPending);
    check();
    EXPECT_EQ(state().NewMessages.Count(), 0);
    EXPECT_FALSE(state().NewMailPending);
}

TEST_F(CheckMailDovecot, ListsEachMessageOnceARunAndAnnouncesTheCount)
{
    pop.addMessage("alice", message("\"Ann Smith\" <ann@example.org>", "Lunch"));
    pop.addMessage("alice", message("bob@example.org", "Report"));
    account("alice");

    check();
    ASSERT_EQ(state().NewMessages.Count(), 2);
    // NewMessages is indexed from 1, so this is the message that was added first.
    const NewMessage& first = state().NewMessages(1);
    EXPECT_EQ(first.Server, "");
    EXPECT_EQ(first.From, "Ann Smith");
    EXPECT_EQ(first.Subject, "Lunch");
    EXPECT_EQ(first.AttachmentCount, "?");
    EXPECT_FALSE(first.ID.isEmpty());
    EXPECT_GT(first.Size.toInt(), 0);
    EXPECT_TRUE(first.Body.contains("Hello there."));
    EXPECT_FALSE(first.Date.isEmpty());
    EXPECT_EQ(state().NewMessages(2).From, "bob@example.org");
    EXPECT_EQ(state().KnownMessageIdList.Count(), 2);
    // 3 is the state after a good log-in, with or without new mail; the failure tests below expect
    // 4. The new mail itself shows in NewMailPending and in the tip.
    EXPECT_EQ(state().TrayState, 3);
    EXPECT_TRUE(state().NewMailPending);
    EXPECT_EQ(area.tip, "You have new mail!");
    // The whole log is compared, so order matters: the processing animation is stopped before the
    // character is shown and announces the count, and the rest pose comes last. An extra or
    // missing request fails the test too.
    EXPECT_EQ(agent()->log, (QStringList{"Width 128", "Height 128", "Stop", "Play Processing", "Stop", "Show",
                                         "Play Announce", "Speak You have 2 new messages!", "Play RestPose"}));
    EXPECT_TRUE(tray().checkNowAction->isEnabled());
    EXPECT_TRUE(tray().setupAction->isEnabled());
    // An override cursor left behind would stay over the whole application after the check.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Still in the mailbox and still pending: nothing new, the list stays.
    agent()->log.clear();
    check();
    EXPECT_EQ(state().NewMessages.Count(), 2);
    EXPECT_EQ(area.tip, "You have new mail!");
    // Without new messages there is no Show, no Announce and nothing spoken, although the earlier
    // mail is still pending.
    EXPECT_EQ(agent()->log, (QStringList{"Width 128", "Height 128", "Stop", "Play Processing", "Stop",
                                         "Play RestPose"}));

    // After the window was closed the next check starts a fresh list, and the
    // messages seen before are still not listed again.
    state().NewMailPending = false;
    check();
    EXPECT_EQ(state().NewMessages.Count(), 0);
    EXPECT_EQ(area.tip, "Nimbrelle is online");

    pop.addMessage("alice", message("carol@example.org", "Third"));
    agent()->log.clear();
    check();
    ASSERT_EQ(state().NewMessages.Count(), 1);
    EXPECT_EQ(state().NewMessages(1).Subject, "Third");
    EXPECT_EQ(spoken(), QStringList{"You have 1 new message!"});
    // The known ids outlive the list: the list was restarted and holds one message, while the ids
    // of all three are kept. This is what stops the first two from coming back.
    EXPECT_EQ(state().KnownMessageIdList.Count(), 3);
}

// The announcement covers only what the latest check found. The third message of the list is
// therefore spoken as "Message 1", after "You have 1 new message!".
TEST_F(CheckMailDovecot, NewBatchWhilePendingIsCountedAndToldAlone)
{
    state().AutoTell = true;
    pop.addMessage("alice", message("\"Ann Smith\" <ann@example.org>", "Lunch"));
    pop.addMessage("alice", message("bob@example.org", "Report"));
    account("alice");
    check();
    EXPECT_EQ(spoken(), (QStringList{"You have 2 new messages!", "Message 1 is from Ann Smith, about, Lunch.",
                                     "Message 2 is from bob@example.org, about, Report."}));
    EXPECT_TRUE(agent()->log.contains("Play Read"));
    // indexOf gives the first occurrence, so this rejects a rest pose played before the reading
    // starts. A log without any rest pose is accepted.
    EXPECT_FALSE(agent()->log.contains("Play RestPose") &&
                 agent()->log.indexOf("Play RestPose") < agent()->log.indexOf("Play Read"));

    pop.addMessage("alice", message("\"Cy\" <cy@example.org>", "Third"));
    agent()->log.clear();
    check();
    EXPECT_EQ(state().NewMessages.Count(), 3);
    EXPECT_EQ(spoken(), (QStringList{"You have 1 new message!", "Message 1 is from Cy, about, Third."}));
}

TEST_F(CheckMailDovecot, AccountsNotIncludedAreNeverContacted)
{
    pop.addMessage("bob", message("x@example.org", "Not for now"));
    pop.addMessage("alice", message("y@example.org", "Hi"));
    account("bob", 0);
    account("alice", 1);
    check();
    // Waits until the server has counted alice's session. Reading the totals straight after the
    // check could miss a session that is not yet recorded.
    pop.waitForSessions(before.sessions + 1);
    EXPECT_EQ(sessions("bob"), 0);
    // One session in all, alice's, shows that the excluded account was not even connected to,
    // which an empty list alone would not prove.
    EXPECT_EQ(sessions(), 1);
    ASSERT_EQ(state().NewMessages.Count(), 1);
    EXPECT_EQ(state().NewMessages(1).Subject, "Hi");
}

// Signed 16-bit numbers end at 32767, so a mailbox of 32800 would turn into 32800 - 65536 = -32736
// if its count were narrowed. The new message is number 32801 and is found only if the wider
// number survives all the way.
TEST_F(CheckMailDovecot, MailPastMessage32767IsFoundAndTheNewestFillTheList)
{
    // A mailbox past the 16-bit count whose messages were all seen before.
    constexpr int32_t Seen = 32800;
    QList<QByteArray> seen;
    seen.reserve(Seen);
    for (int32_t i = 1; i <= Seen; ++i)
        seen.append("Subject: seen " + QByteArray::number(i) + "\r\n\r\nx\r\n");
    pop.addMessages("dora", seen);
    seen.clear();
    account("dora");
    // A copy of the account, needed because the key of a known message is built from the account
    // together with the message id.
    const Account dora = state().Accounts.items().constFirst();
    {
        // A separate client logs in to learn the ids the server gives the messages. It quits
        // before the program's check opens its own session on the same mailbox.
        nb::Pop3Client c;
        c.addCaCertificates(pop.caCertificates());
        c.setTimeout(60); // dovecot indexes the new mailbox in this session
        c.setHostName(pop.hostAndPort());
        c.setUserName("dora");
        c.setPassword("dora-pw");
        c.logIn();
        ASSERT_EQ(c.resultCode(), 0) << c.lastError().toStdString();
        ASSERT_EQ(c.messageCount(), Seen);
        for (int32_t j = 1; j <= Seen; ++j) {
            c.retrieveMessageNumber(j);
            c.parseMessage();
            // The key is made by the same MessageKey that belongs to the check, so the 32800
            // messages count as seen without being listed first.
            KnownMessageIds::Add(state(), MailCheck::MessageKey(dora, c.messageId()));
        }
        c.quit();
    }
    ASSERT_EQ(state().KnownMessageIdList.Count(), Seen);

    pop.addMessage("dora", message("new@example.org", "Newest"));
    check();
    ASSERT_EQ(state().NewMessages.Count(), 1);
    EXPECT_EQ(state().NewMessages(1).Subject, "Newest");
    EXPECT_EQ(state().NewMessages(1).From, "new@example.org");

    // Two more arrive while the list has room for one: the newer is listed,
    // the other comes once the list was emptied.
    while (state().NewMessages.Count() < INT16_MAX - 1)
        state().NewMessages.Add(NewMessage{});
    // The list now holds 32766 entries, one short of INT16_MAX, and mail is still pending, so the
    // next check appends. Of these two messages only one fits.
    pop.addMessage("dora", message("a@example.org", "Older of two"));
    pop.addMessage("dora", message("b@example.org", "Newer of two"));
    check();
    ASSERT_EQ(state().NewMessages.Count(), INT16_MAX);
    // The last slot goes to the newer message. The older must not be recorded as known when it is
    // left out, or it would not turn up in the fresh list below.
    EXPECT_EQ(state().NewMessages(INT16_MAX).Subject, "Newer of two");
    state().NewMailPending = false;
    check();
    ASSERT_EQ(state().NewMessages.Count(), 1);
    EXPECT_EQ(state().NewMessages(1).Subject, "Older of two");
    // SetUp does not empty this mailbox, so it is done here.
    pop.clearMailbox("dora");
}

struct PasswordCase
{
    const char* what;
    bool wrongFirst; // alice (wrong password) before carol, else after
    // The state left by the last account in the list: 3 when carol's good log-in comes last, 4
    // when alice's refused one does.
    int trayState;
};

class WrongPassword : public CheckMailDovecot, public testing::WithParamInterface<PasswordCase>
{
};

TEST_P(WrongPassword, OtherAccountsAreStillPolledAndTheLastLogInSetsTheState)
{
    pop.addMessage("carol", message("z@example.org", "For carol"));
    pop.addMessage("alice", message("z@example.org", "For alice"));
    if (GetParam().wrongFirst) {
        account("alice", 1, "not-the-password");
        account("carol");
    } else {
        account("carol");
        account("alice", 1, "not-the-password");
    }
    check();
    EXPECT_EQ(state().TrayState, GetParam().trayState) << GetParam().what;
    // Carol's mail is listed in either order, so a refused log-in neither ends the round nor
    // discards what was found before it.
    ASSERT_EQ(state().NewMessages.Count(), 1);
    EXPECT_EQ(state().NewMessages(1).Subject, "For carol");
    EXPECT_TRUE(state().NewMailPending);

    // The right password later finds alice's message.
    state().Accounts.Clear();
    // Only the account is replaced. The list is still pending and keeps carol's message, so
    // alice's brings the count to 2.
    account("alice");
    check();
    EXPECT_EQ(state().TrayState, 3) << program().Forms.Settings()->POP3->lastError().toStdString();
    EXPECT_EQ(state().NewMessages.Count(), 2);
}

INSTANTIATE_TEST_SUITE_P(Order, WrongPassword,
                         testing::Values(PasswordCase{"wrong password first", true, 3},
                                         PasswordCase{"wrong password last", false, 4}));

// One way for a log-in to fail and the exact tip expected for it. Each case fails at a different
// stage: resolving the name, connecting, or logging in.
struct TipCase
{
    const char* what;
    const char* server; // "<pop>" stands for the server
    const char* password;
    const char* tip;
};

class FailedLogInTip : public CheckMailDovecot, public testing::WithParamInterface<TipCase>
{
};

// The tray picture shows the failure; the tip names the account and why, in
// at most 63 characters and without the password. A later good log-in gives
// "Nimbrelle is online" back.
TEST_P(FailedLogInTip, NamesTheAccountAndTheReason)
{
    const TipCase& c = GetParam();
    QString server = QString::fromLatin1(c.server);
    // The server's address is not known when the table of cases is built, because the server
    // starts later. The placeholder is therefore filled in here, at run time.
    server.replace("<pop>", pop.hostAndPort());
    addAccount(server, "alice", QString::fromLatin1(c.password));
    check();
    EXPECT_EQ(state().TrayState, 4) << c.what;
    EXPECT_EQ(area.tip, QString::fromUtf8(c.tip)) << c.what << ": " << program().Forms.Settings()->POP3->lastError().toStdString();
    EXPECT_LE(area.tip.size(), 63);
    EXPECT_FALSE(area.tip.contains(QString::fromLatin1(c.password))) << c.what;

    // The failing account is removed so that the good log-in alone decides the tip. Alice's
    // mailbox is empty, hence "online" and not the new mail tip.
    state().Accounts.Clear();
    account("alice");
    check();
    EXPECT_EQ(state().TrayState, 3);
    EXPECT_EQ(area.tip, "Nimbrelle is online");
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, FailedLogInTip,
    testing::Values(TipCase{"wrong password", "<pop>", "not-the-password", "alice account: wrong user name or password"},
                    TipCase{"nothing listens", "127.0.0.1:1", "alice-pw", "alice account: connection refused"},
                    TipCase{"not a server name", "bad host name", "alice-pw", "alice account: server name unknown"}));

// A server that offers STLS and then breaks the handshake off.
TEST_F(CheckMailFixture, AFailedHandshakeIsNamedInTheTip)
{
    nbtest::ScriptedPop3Server server;
    ASSERT_TRUE(server.listen());
    // STLS has to be advertised, or the client would have no offer to take up and the hook below
    // would not be reached.
    server.capabilities.append("STLS");
    // The hook sees each client line first. A Reply takes the place of the server's own answer,
    // and nullopt leaves the line to the normal handling.
    server.hook = [](const QByteArray& l) -> std::optional<nbtest::ScriptedPop3Server::Reply> {
        if (l == "STLS")
            return nbtest::ScriptedPop3Server::Reply{"+OK begin\r\n\x15\x03\x01\x00\x02\x02\x28", true};
        return std::nullopt;
    };
    addAccount(server.hostAndPort(), "ann", "secret");
    // The account is copied, changed and written back. The tip begins with the description, so the
    // expected text starts with "Work".
    Account a = state().Accounts.Item(1);
    a.Description = "Work";
    state().Accounts.Item(1) = a;
    check();
    EXPECT_EQ(state().TrayState, 4);
    EXPECT_EQ(area.tip, "Work: secure connection failed") << program().Forms.Settings()->POP3->lastError().toStdString();
    // The failure must stop the log-in; falling back to clear text would send the password.
    EXPECT_FALSE(server.receivedCommand("PASS"));
}

// Handed to the relay to pick the server lines it drops. Only a line that is nothing but STLS
// matches, in any case and with or without its line end, so the rest of the capability list passes
// through.
bool isStls(const QByteArray& line)
{
    return line.trimmed().toUpper() == "STLS";
}

// The first log-in over TLS pins the account, in the store too. A man in the
// middle that strikes STLS later gets no password and the tip says why.
TEST_F(CheckMailDovecot, AnAccountThatHadTlsNeverLogsInInClearTextAgain)
{
    pop.addMessage("alice", message("ann@example.org", "first"));
    nbtest::TcpRelay relay(pop.port());
    ASSERT_TRUE(relay.listen());
    // The account points at the relay, not at Dovecot, so the address remembered as secure is the
    // relay's too.
    addAccount(relay.hostAndPort(), "alice", "alice-pw");
    check();
    ASSERT_EQ(state().NewMessages.Count(), 1);
    EXPECT_EQ(area.tip, "You have new mail!");
    EXPECT_EQ(state().Accounts(1).SecureServer, relay.hostAndPort());
    EXPECT_FALSE(state().Accounts(1).SentInClear);
    // Loading again from the store shows that the pin was written and not just kept in memory. The
    // count of 1 also shows that loading replaces the accounts in memory instead of adding to
    // them.
    ProgramSettings::LoadAccounts(state());
    ASSERT_EQ(state().Accounts.Count(), 1);
    EXPECT_EQ(state().Accounts(1).SecureServer, relay.hostAndPort());

    relay.dropServerLine = isStls;
    relay.reset();
    pop.addMessage("alice", message("ann@example.org", "second"));
    // Starts a fresh list, so the count of 0 below can only mean that the second message was not
    // fetched.
    state().NewMailPending = false;
    check();
    EXPECT_EQ(state().NewMessages.Count(), 0);
    EXPECT_EQ(state().TrayState, 4);
    EXPECT_EQ(area.tip, "alice account: server no longer offers a secure connection");
    // Without TLS the relay would see the log-in as plain text, so a search of its bytes is
    // conclusive. The missing USER shows that the client gave up before the log-in, not between
    // name and password.
    EXPECT_FALSE(relay.clientBytes().contains("alice-pw"));
    EXPECT_FALSE(relay.clientBytes().contains("USER"));
}

// An account that never had TLS still logs in, and the user is told that its
// password went unencrypted: on the tray tip and in the account dialog.
TEST_F(CheckMailDovecot, ALogInInClearTextIsTold)
{
    nbtest::TcpRelay relay(pop.port());
    ASSERT_TRUE(relay.listen());
    relay.dropServerLine = isStls;
    account("alice"); // over TLS
    // Bob stands between two accounts that use TLS, so the warning has to survive carol's good
    // log-in after it.
    addAccount(relay.hostAndPort(), "bob", "bob-pw");
    account("carol"); // over TLS, after it
    check();
    // Clear text is a warning, not a failure: the state stays that of a good log-in and only the
    // tip differs.
    EXPECT_EQ(state().TrayState, 3);
    EXPECT_EQ(area.tip, "bob account: password sent unencrypted");
    EXPECT_TRUE(relay.clientBytes().contains("bob-pw"));
    EXPECT_TRUE(state().Accounts(2).SentInClear);
    EXPECT_TRUE(state().Accounts(2).SecureServer.isEmpty());
    EXPECT_FALSE(state().Accounts(1).SentInClear);
    EXPECT_EQ(state().Accounts(1).SecureServer, pop.hostAndPort());

    // The account dialog of each says so, or says nothing.
    SettingsWindow& settings = *program().Forms.Settings();
    for (const Account& a : state().Accounts)
        settings.accountBox->addItem(a.Description);
    // The box counts from 0 and Accounts from 1, so index 0 is alice and index 1 is bob, the only
    // one whose dialog should show the label.
    for (const int index : {0, 1}) {
        settings.accountBox->setCurrentIndex(index);
        bool shown = false;
        // The button opens a modal dialog and does not return until it is closed. The timer fires
        // inside the dialog's own event loop, which is the only place the test can look at it.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<AccountDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            // isVisibleTo asks whether the label would show along with the dialog, so the answer
            // does not depend on the dialog being on screen yet.
            shown = dialog->clearTextLabel->isVisibleTo(dialog);
            // Closing the dialog lets the button's handler return; rejecting it leaves the account
            // as it was.
            dialog->reject();
        });
        poll.start(10);
        settings.onChangeButtonClicked();
        EXPECT_EQ(shown, index == 1) << index;
    }
}

TEST_F(CheckMailDovecot, ALongAccountNameIsShortenedNotTheReason)
{
    addAccount(pop.hostAndPort(), "alice", "wrong");
    Account a = state().Accounts.Item(1);
    a.Description = QString(80, 'D');
    state().Accounts.Clear();
    state().Accounts.Add(a);
    check();
    // The tip is filled to its limit. The ending "...: wrong user name or password" takes 32
    // characters, which leaves 31 of the 80 letters of the name.
    EXPECT_EQ(area.tip.size(), 63);
    EXPECT_TRUE(area.tip.startsWith("DDDD"));
    EXPECT_TRUE(area.tip.endsWith("...: wrong user name or password")) << area.tip.toStdString();
}

// A stored password field that none of the user's keys opens (the keyring is
// away, the key was lost) is not a password: the account is not contacted, and
// the tip says why, until a password is typed or the key is back.
TEST_F(CheckMailDovecot, AnAccountWhosePasswordNoKeyOpensIsSkipped)
{
    pop.addMessage("alice", message("x@example.org", "Locked away"));
    QTemporaryDir elsewhere;
    const QString keyFile = elsewhere.filePath("key");
    // Protects the password with a key kept outside the user's folder, so the program under test
    // meets a field it has no key for. The key file is kept for the second half of the test.
    nb::DataProtection away(nullptr, std::make_unique<nb::KeyFileStore>(keyFile));
    const QString field = *nb::PasswordField::toField("alice-pw", away);
    storeAccount(1, "Home", pop.hostAndPort(), "alice", field, 1);
    ProgramSettings::LoadAccounts(state());
    // Makes sure the test starts from the locked state; otherwise the missing session below could
    // have some other cause.
    ASSERT_TRUE(state().UnopenedPasswordFields.contains(field));
    // A named user's count is the server's running total and includes earlier tests, so this
    // reading is the base for the comparisons below.
    const int aliceBefore = sessions("alice");

    check();
    // Waits for a session that must not come. The short limit gives a wrong log-in time to be
    // counted without holding the test up for long.
    pop.waitForSessions(before.sessions + 1, {}, 300);
    EXPECT_EQ(sessions("alice"), aliceBefore) << "never logged in with the stored field";
    EXPECT_EQ(state().TrayState, 4);
    EXPECT_EQ(area.tip, "Home: password locked, no key opens it");
    EXPECT_EQ(state().NewMessages.Count(), 0);

    // The key is back (restored into the user's folder): the account is read.
    ASSERT_TRUE(QFile::copy(keyFile, nb::SettingsStore::userFolder() + "/key"));
    QFile::setPermissions(nb::SettingsStore::userFolder() + "/key", QFile::ReadOwner | QFile::WriteOwner);
    // The accounts are not loaded again, so the check itself has to try the locked field anew once
    // the key is there.
    check();
    EXPECT_EQ(state().TrayState, 3);
    EXPECT_EQ(state().NewMessages.Count(), 1);
    pop.waitForSessions(before.sessions + 1);
    EXPECT_EQ(sessions("alice"), aliceBefore + 1);
    // The log-in over TLS pins the account; the field itself is never
    // replaced by a check.
    EXPECT_EQ(stored("Server1", "ServerList"),
              "Home|" + pop.hostAndPort() + "|alice|" + field + "|1||" + pop.hostAndPort());
}

TEST_F(CheckMailDovecot, ALockedAccountIsPolledOnceAPasswordIsTyped)
{
    QTemporaryDir elsewhere;
    nb::DataProtection away(nullptr, std::make_unique<nb::KeyFileStore>(elsewhere.filePath("key")));
    const QString field = *nb::PasswordField::toField("alice-pw", away);
    storeAccount(1, "Home", pop.hostAndPort(), "alice", field, 1);
    ProgramSettings::LoadAccounts(state());
    const int aliceBefore = sessions("alice");
    check();
    pop.waitForSessions(before.sessions + 1, {}, 300);
    EXPECT_EQ(sessions("alice"), aliceBefore);

    // What the account dialog does with a typed password.
    Account a = state().Accounts.Item(1);
    a.Password = "alice-pw";
    // Item(1) was copied, so the typed password counts only once it is written back. The key stays
    // away throughout; only the new password unlocks the account.
    state().Accounts.Item(1) = a;
    check();
    pop.waitForSessions(before.sessions + 1);
    EXPECT_EQ(sessions("alice"), aliceBefore + 1);
    EXPECT_EQ(state().TrayState, 3);
}

struct FailedReadCase
{
    const char* what;
    bool closes; // the connection breaks off inside the message, else RETR is refused
};

// Uses the plain program fixture, since the scripted server replaces Dovecot here.
class FailedDownload : public CheckMailFixture, public testing::WithParamInterface<FailedReadCase>
{
};

// The real client against a server that fails the download of message 1: the
// size is still known from LIST, yet the message must not be listed with empty
// values nor taken as known; it comes at the next check.
TEST_P(FailedDownload, TheMessageIsSkippedAndComesAtTheNextCheck)
{
    nbtest::ScriptedPop3Server server;
    ASSERT_TRUE(server.listen());
    server.password = "ann-pw";
    server.messages = {message("\"Ann Smith\" <ann@example.org>", "First"), message("bob@example.org", "Second")};
    const bool closes = GetParam().closes;
    server.hook = [&](const QByteArray& l) -> std::optional<nbtest::ScriptedPop3Server::Reply> {
        // Only the download of message 1 fails. Log-in, LIST and RETR 2 get their normal answers.
        if (l != "RETR 1")
            return std::nullopt;
        if (closes)
            return nbtest::ScriptedPop3Server::Reply{"+OK\r\nFrom: Ann\r\nSubj", true};
        return nbtest::ScriptedPop3Server::Reply{"-ERR message locked\r\n"};
    };
    addAccount(server.hostAndPort(), "ann", "ann-pw");

    check();
    QStringList listed;
    for (const NewMessage& m : state().NewMessages)
        listed.append(m.From + "|" + m.Subject);
    // A refused RETR costs one message and the session goes on to the second. A broken connection
    // takes the second message with it, so nothing is listed.
    EXPECT_EQ(listed, closes ? QStringList{} : QStringList{"bob@example.org|Second"}) << GetParam().what;
    // Known ids must match the listed messages exactly. An id recorded for the failed download
    // would hide that message for good.
    EXPECT_EQ(state().KnownMessageIdList.Count(), int(listed.size())) << GetParam().what;

    server.hook = nullptr;
    // With a fresh list the second check shows only what was not known: both messages after the
    // broken connection, just the first after the refusal, since the second was listed before.
    state().NewMailPending = false;
    check();
    listed.clear();
    for (const NewMessage& m : state().NewMessages)
        listed.append(m.From + "|" + m.Subject);
    EXPECT_EQ(listed, closes ? (QStringList{"Ann Smith|First", "bob@example.org|Second"})
                             : QStringList{"Ann Smith|First"})
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedDownload,
                         testing::Values(FailedReadCase{"RETR refused", false},
                                         FailedReadCase{"connection broken inside the message", true}));

struct ExitCase
{
    const char* what;
    bool newMail, autoTell, autoHide;
    // The farewell still plays when the check ends (as a real one does),
    // else it is over within the network wait and the exit finishes there.
    bool farewellOutlastsTheCheck = true;
};

class ExitDuringCheck : public CheckMailDovecot, public testing::WithParamInterface<ExitCase>
{
};

// "&Exit" from the tray menu while the check waits for the server: the check
// leaves the character to its farewell, whose hide ends the program.
TEST_P(ExitDuringCheck, TheFarewellIsNotCutAndTheProgramEnds)
{
    const ExitCase& c = GetParam();
    state().AutoTell = c.autoTell;
    state().AutoHide = c.autoHide;
    if (c.newMail)
        pop.addMessage("alice", message("\"Ann Smith\" <ann@example.org>", "Lunch"));
    account("alice");
    genie()->Show();
    settle();
    // Drops the requests from showing the character, so the log holds only the check and the
    // farewell.
    agentLog.clear();

    // The character's requests, the farewell's too, play on after the check,
    // as a real character's do.
    agent()->autoDrain = !c.farewellOutlastsTheCheck;
    bool exitInsideTheCheck = false;
    // A zero timer fires as soon as the check runs the event loop while it waits for the server.
    // The flag records that the exit really came in mid-check; otherwise the test would prove
    // nothing.
    QTimer::singleShot(0, &tray(), [&] {
        exitInsideTheCheck = program().Check().running() && agentLog.contains("Play Processing");
        tray().exitAction->trigger();
    });
    check();
    ASSERT_TRUE(exitInsideTheCheck) << c.what;
    if (c.farewellOutlastsTheCheck) {
        // The check has returned but the farewell has not played out, so the program must still be
        // running. Draining the queue then plays the Hide that ends it.
        ASSERT_EQ(ended, 0);
        agent()->autoDrain = true;
        genie()->drain();
    }
    ASSERT_TRUE(waitFor([&] { return ended > 0; })) << c.what << ": " << agentLog.join(" / ").toStdString();
    EXPECT_EQ(ended, 1);
    const qsizetype farewell = agentLog.indexOf("Play Wave");
    ASSERT_GE(farewell, 0);
    // Compares everything from the Stop before the wave to the end of the log. Any request the
    // check made after the farewell began, such as a rest pose or an announcement, would show up
    // here.
    EXPECT_EQ(agentLog.mid(farewell - 1),
              (QStringList{"Stop", "Play Wave", "Speak Goodbye! See you next time!", "Hide", "Unload Genie"}))
        << c.what;
    EXPECT_TRUE(program().Forms.unloaded());
}

INSTANTIATE_TEST_SUITE_P(Cases, ExitDuringCheck,
                         testing::Values(ExitCase{"no new mail", false, false, false},
                                         ExitCase{"new mail", true, false, false},
                                         ExitCase{"new mail, told at once", true, true, false},
                                         ExitCase{"new mail, hidden after", true, false, true},
                                         ExitCase{"no new mail, hidden after", false, false, true},
                                         ExitCase{"new mail, farewell over within the wait", true, true, true, false}));

struct OnlineCase
{
    const char* what;
    bool smart, connected;
    int32_t flags;
    bool polled;
};

// Replaces the machine's real connection state with the values of the case, so the result does not
// depend on the network the test runs on.
class SmartOnlineCheck : public CheckMailDovecot, public testing::WithParamInterface<OnlineCase>
{
};

TEST_P(SmartOnlineCheck, SkipsThePop3AccountsOnlyWhenOnAndOffline)
{
    const OnlineCase& c = GetParam();
    state().SmartCheck = c.smart;
    connection.connected = c.connected;
    connection.flags = c.flags;
    pop.addMessage("alice", message("y@example.org", "Hi"));
    account("alice");
    check();
    // The test is made even with SmartCheck off; the setting only decides whether its answer can
    // hold the check back.
    EXPECT_GE(connection.calls, 1) << "the online test is always made";
    EXPECT_EQ(state().NewMessages.Count(), c.polled ? 1 : 0) << c.what;
    if (c.polled) {
        pop.waitForSessions(before.sessions + 1);
        EXPECT_EQ(state().TrayState, 3) << c.what;
    } else {
        // The list would also be empty after a failed log-in, so the session count is what shows
        // that the server was left alone.
        EXPECT_EQ(sessions(), 0) << c.what;
        EXPECT_EQ(state().TrayState, 4) << c.what;
        EXPECT_EQ(area.tip, "Offline: mail not checked") << c.what;
        EXPECT_EQ(agent()->log.last(), "Play RestPose");
    }
}

// The third case reports a connection together with the offline flag and still must not poll, so a
// connection alone is not enough. In the fourth the setting is off and the same offline flag is
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmartOnlineCheck,
    testing::Values(OnlineCase{"on, online", true, true, nb::InternetConnection::Lan, true},
                    OnlineCase{"on, not connected", true, false, nb::InternetConnection::Offline, false},
                    OnlineCase{"on, connected but the offline flag", true, true, nb::InternetConnection::Offline, false},
                    OnlineCase{"off, not connected", false, false, nb::InternetConnection::Offline, true}));

} // namespace

namespace {

class HostileMessage : public CheckMailDovecot, public testing::WithParamInterface<nbtest::HostileMessageCase>
{
};

// The program's own check: the message is listed with what could be read,
// the ordinary ones around it and the next account's mail as well.
TEST_P(HostileMessage, TheAccountsMailIsStillListed)
{
    const nbtest::HostileMessageCase& c = GetParam();
    // The difficult message sits between two ordinary ones, and a second account follows. A reader
    // that loses its place in the middle would lose "after" or "other account".
    pop.addMessages("alice", {message("ann@example.org", "before"), c.message, message("ann@example.org", "after")});
    pop.addMessage("bob", message("carol@example.org", "other account"));
    account("alice");
    account("bob");

    check();
    QStringList subjects;
    // A subject that begins as expected is cut to that beginning, since the rest is not under
    // test. One that does not is kept whole, so the comparison below fails and shows it.
    for (const NewMessage& m : state().NewMessages)
        subjects.append(m.Subject.startsWith(c.subjectStart) ? c.subjectStart : m.Subject);
    EXPECT_EQ(subjects, (QStringList{"before", c.subjectStart, "after", "other account"}));
    EXPECT_EQ(state().TrayState, 3);
    ASSERT_EQ(state().NewMessages.Count(), 4);
    // Index 2 is the difficult message, between "before" and "after".
    const NewMessage& listed = state().NewMessages(2);
    EXPECT_TRUE(listed.Body.contains(c.bodyHas));
    // The size is that of the raw message as stored, whatever the program could make of its
    // contents.
    EXPECT_EQ(listed.Size, QString::number(c.message.size()));
    // An empty fromShown or fromEnd means that the case expects nothing particular of the sender.
    if (!c.fromShown.isEmpty()) {
        EXPECT_EQ(listed.From, c.fromShown);
    }
    if (!c.fromEnd.isEmpty()) {
        EXPECT_TRUE(listed.From.endsWith(c.fromEnd)) << listed.From.right(60).toStdString();
    }
    // What the list shows and the character speaks.
    for (const QString& field : {listed.From, listed.Subject, listed.Date})
        EXPECT_FALSE(nbtest::hasHiddenCharacters(field)) << field.left(60).toStdString();
}

// Names each test after its case instead of its position in the table. Googletest accepts only
// letters, digits and underscores in such names, and they must be unique.
INSTANTIATE_TEST_SUITE_P(Table, HostileMessage, testing::ValuesIn(nbtest::hostileMessageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
