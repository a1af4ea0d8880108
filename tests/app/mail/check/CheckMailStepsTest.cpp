/*
 * Drives the program's mail check over a scripted POP3 control and reads the outcome from the
 * program state, the control's call log, the character's log and the tray tip. CheckMailSteps puts
 * the control into the settings window before a test body runs; a test then sets up mailboxes and
 * accounts, starts a check and compares. What must hold only in the middle of a check is looked at
 * from the duringLogIn hook, which runs inside the log-in. The tables at the end need no running
 * program: they pass header values to MailCheck::SenderName and error results to AccountFailureTip
 * and compare the returned text.
 */
#include "tests/app/mail/check/CheckMailFixture.h"

#include "app/mail/AccountFailureTip.h"
#include "app/tray/TrayWindow.h"
#include "app/windows/SettingsWindow.h"
#include "platform/pop3/Pop3Control.h"
#include "platform/pop3/Pop3Result.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QSslError>
#include <QTimer>
#include <functional>

namespace {

// A mailbox per user name behind the POP3 control's calls; every call is logged.
class ScriptedPop3 : public nb::Pop3Control
{
public:
    struct Message
    {
        // The tests fill this by position, so the order of the members matters: four texts, then
        // retrieveFails, then downloadFails.
        QString id, from, subject, body;
        bool retrieveFails = false;
        bool downloadFails = false;
    };
    QHash<QString, QString> passwords;
    QHash<QString, QList<Message>> boxes;
    QStringList calls;
    std::function<void()> duringLogIn;
    bool tls = true; // every log-in runs over TLS

    void setHostName(const QString& h) override { host = h; }
    QString hostName() const override { return host; }
    void setPort(int32_t) override {}
    int32_t port() const override { return 110; }
    void setUserName(const QString& u) override { user = u; }
    QString userName() const override { return user; }
    void setPassword(const QString& p) override { password = p; }
    void setTimeout(int16_t) override {}
    int16_t timeout() const override { return 10; }
    void logIn() override
    {
        calls.append("logIn " + user);
        // The hook runs before the result code is set, so whatever it does cannot change how this
        // log-in ends.
        if (duringLogIn)
            duringLogIn();
        // An unknown user looks up a null string, which equals an empty password; the contains()
        // test keeps that from counting as a log-in.
        code = passwords.value(user) == password && passwords.contains(user) ? 0 : nb::Pop3AuthFailed;
        // No message is selected until one is retrieved. Reading an ID or a value before that
        // would index the mailbox at -1.
        current = -1;
    }
    void setRequireTls(bool) override {}
    bool secured() const override { return tls; }
    int32_t resultCode() const override { return code; }
    QString lastError() const override { return {}; }
    int32_t messageCount() override { return int32_t(boxes.value(user).size()); }
    void retrieveMessage(int16_t n) override { retrieveMessageNumber(n); }
    void retrieveMessageNumber(int32_t n) override
    {
        calls.append(QStringLiteral("retrieve %1").arg(n));
        // POP3 numbers messages from 1 and the list from 0: message 4 is entry 3. The number must
        // exist in the mailbox, as at() does not accept one outside it.
        current = n - 1;
        code = box().at(current).retrieveFails ? nb::Pop3ServerError : 0;
    }
    // Logs the numbers in the order given, as in "prefetch 3 4", and leaves the result code and
    // the selected message alone.
    void prefetch(const QList<int32_t>& numbers) override
    {
        QStringList n;
        for (const int32_t j : numbers)
            n.append(QString::number(j));
        calls.append("prefetch " + n.join(' '));
    }
    void parseMessage() override {}
    // Does not go through value(), so a message whose download fails still shows its ID. That is
    // how such a message gets as far as the prefetch list before it fails.
    QString messageId() override { return box().at(current).id; }
    QString sender() override { return value(box().at(current).from); }
    QString subject() override { return value(box().at(current).subject); }
    QString date() override { return value("Tue, 15 Dec 2026 10:30:00"); }
    QString body() override { return value(box().at(current).body); }
    // Served from the size list, as the real client does: a success.
    int64_t size() override
    {
        // Wipes out a failure left by sender, subject, date or body. A caller that looks at the
        // result code only after asking for the size would take a failed download for a good one.
        code = 0;
        return 100;
    }
    void quit() override { calls.append("quit"); }

private:
    // The index operator adds an empty mailbox for a user who has none, which is why this cannot
    // be a const method.
    const QList<Message>& box() { return boxes[user]; }
    QString value(const QString& v)
    {
        // The failure shows in two ways, an empty text and the result code; the text alone could
        // also be a message's real, empty value.
        if (box().at(current).downloadFails) {
            code = nb::Pop3ConnectionLost;
            return {};
        }
        return v;
    }
    QString host, user, password;
    int32_t code = 0;
    int current = -1;
};

class CheckMailSteps : public CheckMailFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the settings window that takes the control belongs
        // to the program it starts.
        CheckMailFixture::SetUp();
        auto p = std::make_unique<ScriptedPop3>();
        pop3 = p.get();
        program().Forms.Settings()->setPOP3(std::move(p));
        pop3->passwords["ann"] = "pw";
    }
    // Not owning: the control was moved into the settings window, and the tests use this to script
    // it and read its log.
    ScriptedPop3* pop3 = nullptr;
};

TEST_F(CheckMailSteps, NoAccountAndNoOtherSourceChangesNothing)
{
    const int trayCalls = int(area.messages.size());
    check();
    EXPECT_EQ(int(area.messages.size()), trayCalls);
    EXPECT_TRUE(agent()->log.isEmpty());
    EXPECT_EQ(connection.calls, 0);
    EXPECT_TRUE(pop3->calls.isEmpty());
}

TEST_F(CheckMailSteps, EmptyIdsFailedRetrievalsAndFailedDownloadsAreNotListed)
{
    // Message 1 drops out for its empty ID and message 2 for the failed retrieval, so 3 and 4 are
    // prefetched. Message 3 then fails while its values are read, which leaves only message 4 in
    // the list.
    pop3->boxes["ann"] = {{"", "a@x", "no id", "b"},
                          {"id-2", "b@x", "retrieval fails", "b", true, false},
                          {"id-3", "c@x", "download fails", "b", false, true},
                          {"id-4", "d@x", "fine", "b"}};
    addAccount("h", "ann", "pw");
    check();
    ASSERT_EQ(state().NewMessages.Count(), 1);
    // The list counts from 1, and an ID is made of user, "@", server, a space and the server's own
    // ID.
    EXPECT_EQ(state().NewMessages(1).ID, "ann@h id-4");
    // IDs newest first, then the values of the new ones in mailbox order.
    EXPECT_EQ(pop3->calls, (QStringList{"logIn ann", "retrieve 4", "retrieve 3", "retrieve 2", "retrieve 1",
                                        "prefetch 3 4", "retrieve 3", "retrieve 4", "quit"}));
    // The one that could not be read comes when it can.
    pop3->boxes["ann"][2].downloadFails = false;
    // Message 3 must not have been remembered as known by the first check, or it would be passed
    // over here. The record of message 4 stays, so the late one takes place 2.
    check();
    ASSERT_EQ(state().NewMessages.Count(), 2);
    EXPECT_EQ(state().NewMessages(2).ID, "ann@h id-3");
}

TEST_F(CheckMailSteps, TheSameServerIdInTwoMailboxesIsTwoMessages)
{
    pop3->passwords["bea"] = "pw";
    pop3->boxes["ann"] = {{"00000001", "a@x", "for ann", "b"}};
    pop3->boxes["bea"] = {{"00000001", "b@x", "for bea", "b"}};
    addAccount("h", "ann", "pw");
    addAccount("h", "bea", "pw");
    check();
    ASSERT_EQ(state().NewMessages.Count(), 2);
    EXPECT_EQ(state().NewMessages(2).Subject, "for bea");
    // The same mailbox twice in the list still gives one record per message.
    state().NewMailPending = false;
    pop3->boxes["ann"].append({"00000002", "a@x", "second", "b"});
    addAccount("h", "ann", "pw");
    check();
    // With NewMailPending cleared, the two records of the first check make way for new ones. The
    // mailbox of ann is now read through two accounts, and each of them adds its own record of
    // "second".
    ASSERT_EQ(state().NewMessages.Count(), 2);
    EXPECT_EQ(state().NewMessages(1).Subject, "second");
    EXPECT_EQ(state().NewMessages(2).Subject, "second");
    // The three are 00000001 of ann, 00000001 of bea and 00000002 of ann. Known IDs carry the
    // mailbox name, otherwise the first two would fall together.
    EXPECT_EQ(state().KnownMessageIdList.Count(), 3) << "an ID listed twice is known once";
}

TEST_F(CheckMailSteps, FailedLogInSendsNoQuit)
{
    addAccount("h", "ann", "wrong");
    check();
    // Comparing the whole log also shows that no message was asked for after the refused log-in.
    EXPECT_EQ(pop3->calls, QStringList{"logIn ann"});
    EXPECT_EQ(state().TrayState, 4);
}

TEST_F(CheckMailSteps, ACheckAskedForDuringACheckIsNotStarted)
{
    pop3->boxes["ann"] = {{"id-1", "a@x", "s", "b"}};
    addAccount("h", "ann", "pw");
    int nested = 0;
    // Asks for a second check in two ways from inside the first. A disabled menu action ignores
    // trigger(), but the character's command does not pass through the menu, so disabling the item
    // would not be enough to stop it.
    pop3->duringLogIn = [&] {
        ++nested;
        nb::AgentUserInput in;
        in.Name = "CheckMail";
        emit agent()->Command(in);
        program().Forms.Tray()->checkNowAction->trigger();
    };
    check();
    // A nested check would log in again and call the hook again, so a count of 1 shows that the
    // hook ran and that nothing was started from it.
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(pop3->calls.count("logIn ann"), 1);
    EXPECT_EQ(agent()->log.count("Play Processing"), 1);
    EXPECT_EQ(state().NewMessages.Count(), 1);
}

TEST_F(CheckMailSteps, MenuItemsAndPointerAreHeldWhileChecking)
{
    pop3->boxes["ann"] = {};
    addAccount("h", "ann", "pw");
    bool heldCheck = false, heldSetup = false, hourglass = false, checkingIcon = false;
    // These values are back to normal once check() returns, so they are collected during the
    // log-in and tested afterwards.
    pop3->duringLogIn = [&] {
        heldCheck = !program().Forms.Tray()->checkNowAction->isEnabled();
        heldSetup = !program().Forms.Tray()->setupAction->isEnabled();
        // overrideCursor() is null when no override is set, hence the test before shape().
        hourglass = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        checkingIcon = area.tip == "Checking for new mail...";
    };
    check();
    EXPECT_TRUE(heldCheck && heldSetup && hourglass && checkingIcon);
    EXPECT_TRUE(program().Forms.Tray()->checkNowAction->isEnabled());
    // Null means that the stack of override cursors is empty: each wait cursor set by the check
    // was also taken off.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CheckMailSteps, EndsSillyMode)
{
    addAccount("h", "ann", "pw");
    // The menu mark and the timer are set one by one, so the test does not rely on either starting
    // the other; the check has to end both.
    program().Forms.Tray()->sillyModeAction->setChecked(true);
    program().Forms.Settings()->sillyTimer->start();
    check();
    EXPECT_FALSE(program().Forms.Tray()->sillyModeAction->isChecked());
    EXPECT_FALSE(program().Forms.Settings()->sillyTimer->isActive());
}

TEST_F(CheckMailSteps, OneMessageWithAnEmptyTextAnnouncesWithoutWords)
{
    // An empty text drops the speech only; the announcing animation still plays.
    state().SpeechTexts[3].clear();
    pop3->boxes["ann"] = {{"id-1", "a@x", "s", "b"}};
    addAccount("h", "ann", "pw");
    check();
    EXPECT_TRUE(agent()->log.contains("Play Announce"));
    EXPECT_TRUE(spoken().isEmpty());
}

TEST_F(CheckMailSteps, HideAfterAnnouncementAlsoWithoutNewMail)
{
    state().AutoHide = true;
    // The fixture loads the character hidden, so it is shown first to give the check something to
    // hide. The account has no messages, and "Hide" must be the last thing the character is told.
    genie()->visible = true;
    addAccount("h", "ann", "pw");
    check();
    EXPECT_EQ(agent()->log.last(), "Hide");
}

TEST_F(CheckMailSteps, CharacterRestoresItsSizeAndSavedPlaceFirst)
{
    // Only the width is off, yet the check writes both sizes. Size and saved place come before
    // "Play Processing", so the animation starts at the right size and spot.
    genie()->width = 40;
    state().CharacterX = 50;
    state().CharacterY = 60;
    addAccount("h", "ann", "pw");
    check();
    ASSERT_GE(agent()->log.size(), 6);
    EXPECT_EQ(agent()->log.mid(0, 6),
              (QStringList{"Width 128", "Height 128", "Stop", "MoveTo 50,60", "Stop", "Play Processing"}));
}

TEST_F(CheckMailSteps, WithoutTheCharacterTheCheckStillRuns)
{
    // The message list and the tray tip must work on their own, while the character gets no call
    // at all.
    state().CharacterLoaded = false;
    pop3->boxes["ann"] = {{"id-1", "a@x", "s", "b"}};
    addAccount("h", "ann", "pw");
    check();
    EXPECT_EQ(state().NewMessages.Count(), 1);
    EXPECT_TRUE(agent()->log.isEmpty());
    EXPECT_EQ(area.tip, "You have new mail!");
}

TEST_F(CheckMailSteps, OtherSourcesRunFirstOnlyWhenChosen)
{
    QStringList order;
    program().Check().CheckMAPI = [&] { order << "MAPI"; };
    program().Check().CheckOutlook = [&] { order << "Outlook"; };
    pop3->duringLogIn = [&] { order << "POP3"; };
    addAccount("h", "ann", "pw");
    SettingsWindow* main = program().Forms.Settings();
    check();
    main->checkOtherBox->setChecked(true);
    main->mailClientOption->setChecked(true);
    check();
    main->localStoreOption->setChecked(true);
    check();
    // The first check has the box off and gives POP3 alone. The second adds Outlook ahead of it,
    // and the third has MAPI in place of Outlook.
    EXPECT_EQ(order, (QStringList{"POP3", "Outlook", "POP3", "MAPI", "POP3"}));
}

TEST_F(CheckMailSteps, CheckOtherWithoutAccountsRunsTheCheck)
{
    program().Forms.Settings()->checkOtherBox->setChecked(true);
    check();
    // Without the box and without accounts the connection is not even asked, as the first test
    // shows; here the ticked box alone is enough to go on.
    EXPECT_EQ(connection.calls, 1);
    EXPECT_TRUE(agent()->log.contains("Play Processing"));
}

TEST_F(CheckMailSteps, MinuteTimerChecksAtTheIntervalThenCountsAfresh)
{
    addAccount("h", "ann", "pw");
    state().CheckInterval = 3;
    // With an interval of 3 the first two calls only raise the count to 1 and 2. The third reaches
    // 3, runs the check and sets the count back to 0.
    program().Check().onCheckTimerTimeout();
    program().Check().onCheckTimerTimeout();
    EXPECT_TRUE(pop3->calls.isEmpty());
    EXPECT_EQ(state().CheckMinutes, 2);
    program().Check().onCheckTimerTimeout();
    EXPECT_EQ(pop3->calls.count("logIn ann"), 1);
    EXPECT_EQ(state().CheckMinutes, 0);
    // The settings window's timer drives it.
    QTimer* timer = program().Forms.Settings()->checkTimer;
    timer->setInterval(1);
    timer->start();
    // One millisecond stands in for the minute. Several ticks may pass between two looks at the
    // count, so any value from 1 up will do.
    EXPECT_TRUE(waitFor([&] { return state().CheckMinutes >= 1; }));
    timer->stop();
}

TEST_F(CheckMailSteps, CheckNowFromTheTrayMenuRestartsTheMinuteCount)
{
    addAccount("h", "ann", "pw");
    state().CheckMinutes = 7;
    program().Forms.Tray()->checkNowAction->trigger();
    EXPECT_EQ(state().CheckMinutes, 0);
    EXPECT_EQ(pop3->calls.count("logIn ann"), 1);
}

// A sender header as it arrives and the name expected from it. Both are read as UTF-8, which the
// row with "Zoë" needs.
struct SenderCase
{
    const char* value;
    const char* sender;
};

class SenderName : public testing::TestWithParam<SenderCase>
{
};

TEST_P(SenderName, TakesTheQuotedNameElseTheWholeValue)
{
    EXPECT_EQ(MailCheck::SenderName(QString::fromUtf8(GetParam().value)), QString::fromUtf8(GetParam().sender));
}

INSTANTIATE_TEST_SUITE_P(Cases, SenderName,
                         testing::Values(SenderCase{"\"Ann Smith\" <ann@example.org>", "Ann Smith"},
                                         SenderCase{"ann@example.org", "ann@example.org"},
                                         SenderCase{"Ann <ann@example.org>", "Ann <ann@example.org>"},
                                         SenderCase{"", ""},
                                         SenderCase{"\"only one quote", "only one quote"},
                                         SenderCase{"x \"first\" \"second\"", "first"},
                                         SenderCase{"\"\" <a@b>", ""},
                                         SenderCase{"\"Zoë\" <z@b>", "Zoë"},
                                         // A name that is another address than the real one.
                                         SenderCase{"\"security@yourbank.example\" <attacker@evil.test>",
                                                    "security@yourbank.example <attacker@evil.test>"},
                                         SenderCase{"\"help@bank\" (x) <evil@x.test>", "help@bank <evil@x.test>"},
                                         SenderCase{"\"sec\\\"@bank\" <evil@x>", "sec\"@bank <evil@x>"},
                                         SenderCase{"\"ANN@example.org\" <ann@example.org>", "ANN@example.org"},
                                         SenderCase{"\"<ann@example.org>\" <ann@example.org>", "<ann@example.org>"},
                                         SenderCase{"\"a@b\"", "a@b"},
                                         // Quotes inside a comment count when no quoted-pair is there.
                                         SenderCase{"(a \"b\") \"c\" <d@e>", "b"},
                                         SenderCase{"\"Al\\", "Al\\"},
                                         // Quoted-pairs.
                                         SenderCase{"\"Smith \\\"Jr\\\", Al\" <al@example.org>", "Smith \"Jr\", Al"},
                                         SenderCase{"\"a\\\\b\" <x@y>", "a\\b"},
                                         SenderCase{"\"O\\'Neil\" <o@n>", "O'Neil"},
                                         SenderCase{"(say \\\"hi\\\") \"Al\" <a@b>", "Al"},
                                         SenderCase{"(x (y \\) \"z) w) \"Al\" <a@b>", "Al"},
                                         SenderCase{"\"Al\" (c\\)) \"Bo\"", "Al"},
                                         SenderCase{"al@x (O\\'Neil \"Al\")", "al@x (O\\'Neil \"Al\")"},
                                         SenderCase{"\"Al \\\"the pal", "Al \"the pal"}));

} // namespace

namespace {

struct TipReasonCase
{
    const char* what;
    int32_t code;
    // Held as a QString because some rows join in Qt's message at run time, which a plain pointer
    // could not keep alive.
    QString error; // the control's error text, with Qt's own wording inside
    const char* tip;
};

class FailureTipReason : public testing::TestWithParam<TipReasonCase>
{
};

TEST_P(FailureTipReason, NamesTheReasonFromTheControlsResult)
{
    Account account;
    account.Description = "Home";
    account.Username = "ann";
    account.Server = "pop.example.org";
    // The "password" row repeats this word in the server's answer; the exact match on the tip
    // shows that the answer is not passed on.
    account.Password = "s3cret";
    const QString tip = AccountFailureTip::forLogIn(account, GetParam().code, GetParam().error);
    EXPECT_EQ(tip, QString::fromLatin1(GetParam().tip)) << GetParam().what;
    EXPECT_LE(tip.size(), AccountFailureTip::MaxLength);
}

// The code alone does not settle the tip: Pop3TlsFailed leads to three different ones and
// Pop3ConnectFailed to three more, told apart by the error text. The certificate rows take their
// wording from QSslError itself, so they follow the Qt in use.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailureTipReason,
    testing::Values(
        TipReasonCase{"self-signed", nb::Pop3TlsFailed,
                      "STLS with h failed: " + QSslError(QSslError::SelfSignedCertificate).errorString(),
                      "Home: certificate not trusted"},
        TipReasonCase{"name mismatch", nb::Pop3TlsFailed,
                      "TLS with h:995 failed: " + QSslError(QSslError::HostNameMismatch).errorString(),
                      "Home: certificate not trusted"},
        TipReasonCase{"expired", nb::Pop3TlsFailed,
                      "TLS with h:995 failed: " + QSslError(QSslError::CertificateExpired).errorString(),
                      "Home: certificate not trusted"},
        TipReasonCase{"handshake", nb::Pop3TlsFailed, "STLS with h failed: The remote host closed the connection",
                      "Home: secure connection failed"},
        TipReasonCase{"no STLS after TLS", nb::Pop3TlsFailed,
                      "The server no longer offers a secure connection (no STLS): the password was not sent",
                      "Home: server no longer offers a secure connection"},
        TipReasonCase{"unknown host", nb::Pop3ConnectFailed, "Cannot connect to h:110: Host not found",
                      "Home: server name unknown"},
        TipReasonCase{"refused", nb::Pop3ConnectFailed, "Cannot connect to h:110: Connection refused",
                      "Home: connection refused"},
        TipReasonCase{"unreachable", nb::Pop3ConnectFailed, "Cannot connect to h:110: Network unreachable",
                      "Home: server not reached"},
        TipReasonCase{"password", nb::Pop3AuthFailed, "Log-in refused: -ERR [AUTH] s3cret", "Home: wrong user name or password"},
        TipReasonCase{"time-out", nb::Pop3Timeout, "No connection to h:110 within the time-out",
                      "Home: no answer from the server"},
        TipReasonCase{"closed", nb::Pop3ConnectionLost, "The remote host closed the connection",
                      "Home: server closed the connection"},
        TipReasonCase{"other", nb::Pop3ProtocolError, "Not a POP3 answer", "Home: server error"}));

TEST(FailureTip, APasswordInTheAccountsNameIsNeverShown)
{
    Account account;
    account.Description = "Home s3cret";
    account.Server = "pop.example.org";
    account.Password = "s3cret";
    // The description contains the password, so the server's name takes its place in the tip.
    EXPECT_EQ(AccountFailureTip::forLogIn(account, nb::Pop3AuthFailed, {}),
              "pop.example.org: wrong user name or password");
    account.Server = "s3cret.example.org";
    // Now both names contain it. Only its absence is tested, which leaves the wording of this last
    // resort open.
    EXPECT_FALSE(AccountFailureTip::forLogIn(account, nb::Pop3AuthFailed, {}).contains("s3cret"));
}

// The account's name is the user's, yet it may come from anywhere (pasted):
// the tip shows it as one line and without characters that reorder or hide.
TEST(FailureTip, TheAccountsNameIsOneLineWithoutHiddenCharacters)
{
    Account account;
    // The byte order mark, the two direction marks, the zero-width space and the escape character
    // vanish, and the line break becomes a single space. What followed the escape character,
    // "[2J", stays as ordinary text.
    account.Description = QStringLiteral("\uFEFFWo\u202Erk\u202C\r\nmail\u200B\x1B[2J");
    account.Server = "pop.example.org";
    EXPECT_EQ(AccountFailureTip::forLogIn(account, nb::Pop3AuthFailed, {}), "Work mail[2J: wrong user name or password");
    EXPECT_EQ(AccountFailureTip::forClearText(account), "Work mail[2J: password sent unencrypted");
}

} // namespace
