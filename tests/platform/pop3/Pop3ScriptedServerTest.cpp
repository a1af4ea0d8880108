/*
 * Drives a real Pop3Client against a small POP3 server that lives in the same process and answers
 * from the same event loop, so the client's own waits are what let the server run. A test first
 * shapes the server through its public fields and its hook, then logs in, selects a message with
 * retrieveMessage and parseMessage, and reads values from it. Most outcomes are judged in two
 * ways: by the client's result code and values, and by the command lines the server recorded. The
 * server's record spans sessions, so counts and absences hold for the whole test.
 */
#include "platform/pop3/MimeMessageReader.h"
#include "platform/pop3/Pop3Client.h"
#include "tests/platform/pop3/QtPrinters.h"
#include "tests/platform/pop3/ScriptedPop3Server.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

using nb::Pop3Client;
using nbtest::ScriptedPop3Server;
using Reply = ScriptedPop3Server::Reply;

namespace {

// Each header in extraHeaders must bring its own CRLF, because the line break added after it is
// the blank line that ends the header block. With no extra headers that break directly follows the
// Subject line.
QByteArray message(const QByteArray& subject, const QByteArray& body, const QByteArray& extraHeaders = {})
{
    return "From: \"Ann\" <ann@example.org>\r\nSubject: " + subject + "\r\n" + extraHeaders + "\r\n" + body;
}

// Starts every test with a listening server that holds two messages and a client that has the
// right credentials but is not logged in. Tests can therefore still change the greeting,
// capabilities, messages or hook before the first connection.
class Pop3ScriptedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // server that is not listening. The address is read only after this call has succeeded.
        ASSERT_TRUE(server.listen());
        server.messages = {message("one", "first\r\n"), message("two", "second\r\n")};
        client.setHostName(server.hostAndPort());
        client.setUserName("ann");
        client.setPassword("secret");
        client.setTimeout(10); // the stall tests shorten it
    }

    // Logs in and reads every value of message n, as the check does for a new one.
    QString readMessage(int n)
    {
        // The getters' values are dropped on purpose: a test can ask for them again and check that
        // the second round causes no further download. Errors are not checked here either, so
        // callers look at resultCode() themselves.
        client.retrieveMessage(static_cast<int16_t>(n));
        client.parseMessage();
        const QString s = client.subject();
        client.sender();
        client.date();
        client.body();
        client.size();
        return s;
    }

    // Members are destroyed in reverse order, so the client goes away while the server it talks to
    // still exists.
    ScriptedPop3Server server;
    Pop3Client client;
};

// This is the cheap path of a periodic check. Selecting a message and asking for its id must not
// fetch it, and one UIDL listing has to serve both ids.
TEST_F(Pop3ScriptedTest, ARecheckOfKnownIdsSendsOnlyListings)
{
    client.logIn();
    ASSERT_EQ(client.resultCode(), 0) << client.lastError().toStdString();
    const int n = client.messageCount();
    ASSERT_EQ(n, 2);
    QStringList ids;
    for (int j = 1; j <= n; ++j) {
        client.retrieveMessage(static_cast<int16_t>(j));
        ASSERT_EQ(client.resultCode(), 0);
        client.parseMessage();
        ids << client.messageId();
    }
    client.quit();
    EXPECT_EQ(ids, QStringList({"uid-1", "uid-2"}));
    // The whole list is compared, order included, so an extra LIST, TOP or RETR, or a second UIDL,
    // would fail the test. STAT comes from messageCount() and UIDL from the first messageId().
    const QList<QByteArray> expected = {"CAPA", "USER ann", "PASS secret", "STAT", "UIDL", "QUIT"};
    EXPECT_EQ(server.received, expected);
}

// readMessage() asks for every value and the checks ask for several again, yet RETR 2 may appear
// only once. Message 1 must not be fetched at all.
TEST_F(Pop3ScriptedTest, ANewMessageIsDownloadedOnceForAllItsValues)
{
    client.logIn();
    EXPECT_EQ(readMessage(2), "two");
    EXPECT_EQ(client.sender(), "\"Ann\" <ann@example.org>");
    // The message ends in "second" and a CRLF; the body comes back without that last line break.
    EXPECT_EQ(client.body(), "second");
    EXPECT_EQ(client.size(), server.messages[1].size());
    EXPECT_EQ(client.resultCode(), 0);
    EXPECT_EQ(server.received.count("RETR 2"), 1);
    EXPECT_FALSE(server.receivedCommand("RETR 1"));
}

// Header words that are not well formed are shown as written; a body keeps
// its lenient decoding (junk in Base64 is skipped).
TEST_F(Pop3ScriptedTest, ABrokenEncodedWordIsShownAsWrittenWhileTheBodyIsReadLeniently)
{
    // In the first subject word "=ZZ" is not a hex pair, so that word stays as it is, while C3 A9
    // in the second decodes to one accented letter. The body decodes in groups: SGVs gives "Hel",
    // bG8g "lo ", d29y "wor" and bGQ= "ld"; the star and the line breaks between them are skipped.
    server.messages = {"From: =?utf-8?B?#no*base64?= <al@example.org>\r\nSubject: =?utf-8?Q?caf=ZZ?= and "
                       "=?utf-8?Q?caf=C3=A9?=\r\nContent-Transfer-Encoding: base64\r\n\r\nSGVs\r\nbG8g*d29y\r\nbGQ=\r\n"};
    client.logIn();
    EXPECT_EQ(readMessage(1), "=?utf-8?Q?caf=ZZ?= and caf\u00e9");
    EXPECT_EQ(client.sender(), "=?utf-8?B?#no*base64?= <al@example.org>");
    EXPECT_EQ(client.body(), "Hello world");
    EXPECT_EQ(client.resultCode(), 0);
}

// Asking for the size alone must cost one listing and no download, which matters for large
// messages.
TEST_F(Pop3ScriptedTest, SizeAloneComesFromTheListing)
{
    client.logIn();
    client.retrieveMessage(1);
    client.parseMessage();
    EXPECT_EQ(client.size(), server.messages[0].size());
    EXPECT_TRUE(server.receivedCommand("LIST"));
    EXPECT_FALSE(server.receivedCommand("RETR"));
}

TEST_F(Pop3ScriptedTest, StalledServerTimesOutWhileTheEventLoopRuns)
{
    // An engaged but empty Reply means the server stays silent, whereas nullopt hands the command
    // to the default answer. Only STAT stalls, so the log-in itself still succeeds.
    server.hook = [](const QByteArray& l) -> std::optional<Reply> {
        if (l == "STAT")
            return Reply{}; // never answers
        return std::nullopt;
    };
    client.setTimeout(1);
    client.logIn();
    ASSERT_EQ(client.resultCode(), 0);
    bool timerRan = false;
    // Starts at a value no check expects, so a timer that never ran cannot pass for a busy client.
    int32_t nestedResult = -1;
    // The lambda holds references to locals, so it has to fire before the test returns. It does so
    // inside messageCount(), whose wait of 1 second outlasts the 100 ms.
    QTimer::singleShot(100, [&] {
        timerRan = true;
        client.logIn(); // e.g. a second check started from the event loop
        nestedResult = client.resultCode();
    });
    EXPECT_EQ(client.messageCount(), 0);
    // The nested log-in was turned away as busy during the wait, but the outer call must still end
    // with its own time-out as the result.
    EXPECT_EQ(client.resultCode(), nb::Pop3Timeout);
    EXPECT_TRUE(timerRan) << "the wait must keep processing events";
    EXPECT_EQ(nestedResult, nb::Pop3Busy);
    // The broken session is gone; a new one starts clean.
    client.retrieveMessage(1);
    EXPECT_NE(client.resultCode(), 0);
    // Without the hook STAT is answered again, so the count of 2 shows that nothing of the failed
    // session lingers in the client.
    server.hook = nullptr;
    client.logIn();
    ASSERT_EQ(client.resultCode(), 0) << client.lastError().toStdString();
    EXPECT_EQ(client.messageCount(), 2);
}

// The overall bound of a reply grows with what arrives: a large message on a
// slow but steady link takes longer than the time-out and still arrives.
TEST_F(Pop3ScriptedTest, ASteadyTransferLongerThanTheTimeOutStillArrives)
{
    // One line is 39 bytes, so the body has 546000 bytes. Sent as pieces of 40960 bytes that makes
    // 14 pieces, one every 100 ms, or roughly 1.3 seconds against a time-out of 1 second.
    server.messages[0] = message("slow", QByteArray("a line of a long message, sent slowly\r\n").repeated(14000));
    server.hook = [this](const QByteArray& l) -> std::optional<Reply> {
        if (l == "RETR 1")
            return Reply{.bytes = "+OK\r\n" + ScriptedPop3Server::multiLine(server.messages[0]), .dripMs = 100,
                         .dripBytes = 40 * 1024};
        return std::nullopt;
    };
    client.setTimeout(1);
    client.logIn();
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(readMessage(1), "slow");
    EXPECT_EQ(client.resultCode(), 0) << client.lastError().toStdString();
    // Proves that the transfer really outlasted the time-out; a faster one would make the checks
    // above meaningless.
    EXPECT_GT(t.elapsed(), 1000);
    EXPECT_EQ(client.size(), server.messages[0].size());
}

TEST_F(Pop3ScriptedTest, StalledGreetingTimesOut)
{
    // With no greeting the connection opens but the server says nothing, so the wait for the first
    // line is what must time out.
    server.greeting.clear();
    client.setTimeout(1);
    client.logIn();
    EXPECT_EQ(client.resultCode(), nb::Pop3Timeout);
    EXPECT_FALSE(client.lastError().isEmpty());
}

// The length counts the characters of the one long body line without its line end.
struct LineLengthCase
{
    const char* name;
    int length;
    bool bareLf;
};

// Takes the fixture's SetUp, server and client and adds the parameter, so that TEST_P bodies look
// just like the plain tests.
class Pop3LineLength : public Pop3ScriptedTest, public ::testing::WithParamInterface<LineLengthCase>
{
};

// A line longer than the client keeps is cut, not fatal: the message is read
// with the start of the line and the lines after it, and the session goes on.
TEST_P(Pop3LineLength, LongLinesAreCutAndTheSessionGoesOn)
{
    const int length = GetParam().length;
    server.bareLf = GetParam().bareLf;
    server.messages = {message("long", QByteArray(length, 'x') + "\r\nafter the line\r\n"), message("next", "n\r\n")};
    client.logIn();
    client.retrieveMessage(1);
    client.parseMessage();
    const QString body = client.body();
    EXPECT_EQ(client.resultCode(), 0) << client.lastError().toStdString();
    EXPECT_EQ(client.subject(), "long");
    EXPECT_EQ(client.size(), server.messages[0].size());
    // The body may be shortened twice, by the connection's limit per line and by the reader's
    // limit for the whole body, so the expected run of x is the smaller of the two. Only the start
    // is compared, because what follows depends on which limit applied.
    const qsizetype kept = std::min<qsizetype>(length, nb::Pop3Connection::MaxLineLength);
    EXPECT_TRUE(body.startsWith(QString(std::min<qsizetype>(kept, nb::MimeMessageReader::MaxBodyChars), u'x')));
    EXPECT_EQ(readMessage(2), "next");
    EXPECT_EQ(client.resultCode(), 0) << client.lastError().toStdString();
    // A client that dropped the connection and logged in again would read message 2 just as well;
    // the session count rules that out.
    EXPECT_EQ(server.sessions, 1);
}

// 64 * 1024 is 65536, so one_over is a line of 65537 characters. The lengths are written out here,
// so if MaxLineLength changes, at_limit and one_over no longer test what their names say. The bare
// LF cases repeat the long lines with a line end of one byte instead of two.
INSTANTIATE_TEST_SUITE_P(Table, Pop3LineLength,
                         ::testing::Values(LineLengthCase{"at_limit", 64 * 1024, false},
                                           LineLengthCase{"one_over", 64 * 1024 + 1, false},
                                           LineLengthCase{"one_over_bare_lf", 64 * 1024 + 1, true},
                                           LineLengthCase{"far_over", 1024 * 1024, false},
                                           LineLengthCase{"far_over_bare_lf", 1024 * 1024, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Message lines may be cut, but a status line may not: a greeting of more than 200 KiB ends the
// log-in with a protocol error.
TEST_F(Pop3ScriptedTest, OverlongStatusLineFailsTheLogIn)
{
    server.greeting = "+OK " + QByteArray(200 * 1024, 'g') + "\r\n";
    client.logIn();
    EXPECT_EQ(client.resultCode(), nb::Pop3ProtocolError);
}

TEST_F(Pop3ScriptedTest, DroppedConnectionFailsThatRetrievalOnly)
{
    // The body alone is 2000 lines of 6 bytes, 12000 in all, so cutting the reply at 5000 bytes
    // ends it in mid-message, before the final dot line.
    server.messages[0] = message("cut", QByteArray("line\r\n").repeated(2000));
    server.hook = [this](const QByteArray& l) -> std::optional<Reply> {
        if (l == "RETR 1")
            return Reply{"+OK\r\n" + ScriptedPop3Server::multiLine(server.messages[0]).left(5000), true};
        return std::nullopt;
    };
    client.logIn();
    ASSERT_EQ(client.messageCount(), 2);
    client.retrieveMessage(1);
    // Selecting the message succeeds because nothing is fetched yet; the loss shows up at the
    // first value that needs the download.
    ASSERT_EQ(client.resultCode(), 0);
    client.parseMessage();
    // The subject had already arrived in the part that was sent, but a message cut short yields no
    // values at all.
    EXPECT_EQ(client.subject(), "");
    EXPECT_EQ(client.resultCode(), nb::Pop3ConnectionLost);
    EXPECT_EQ(client.body(), "");
    // The connection is gone, so other messages fail as well until the next logIn().
    client.retrieveMessage(2);
    EXPECT_NE(client.resultCode(), 0);
    client.quit();
    server.hook = nullptr;
    client.logIn();
    ASSERT_EQ(client.resultCode(), 0);
    EXPECT_EQ(readMessage(1), "cut");
    // 2000 lines are joined by 1999 line breaks, since the last line end is dropped. The message
    // was therefore read again in full, not taken from the broken download.
    EXPECT_EQ(client.body().count('\n'), 1999);
}

TEST_F(Pop3ScriptedTest, RefusedStlsFailsWithoutSendingThePassword)
{
    // The default capabilities leave STLS out, which keeps the other tests in plain text. Once it
    // is offered, a refusal must end the log-in; going on unencrypted would reveal the password.
    server.capabilities << "STLS";
    server.hook = [](const QByteArray& l) -> std::optional<Reply> {
        if (l == "STLS")
            return Reply{"-ERR not now\r\n"};
        return std::nullopt;
    };
    client.logIn();
    EXPECT_EQ(client.resultCode(), nb::Pop3TlsFailed);
    EXPECT_FALSE(server.receivedCommand("USER"));
    EXPECT_FALSE(server.receivedCommand("PASS"));
}

// Here the server agrees to TLS and then sends plain text where the handshake belongs. The result
// must be the same as for a refusal, with neither USER nor PASS sent.
TEST_F(Pop3ScriptedTest, FailedStlsHandshakeFailsWithoutSendingThePassword)
{
    server.capabilities << "STLS";
    server.hook = [](const QByteArray& l) -> std::optional<Reply> {
        if (l == "STLS")
            return Reply{"+OK begin TLS\r\nthis is not a TLS handshake\r\n"};
        return std::nullopt;
    };
    client.logIn();
    EXPECT_EQ(client.resultCode(), nb::Pop3TlsFailed);
    EXPECT_FALSE(server.receivedCommand("USER"));
    EXPECT_FALSE(server.receivedCommand("PASS"));
}

TEST_F(Pop3ScriptedTest, ApopWhenTheGreetingCarriesATimestamp)
{
    // The example of RFC 1939.
    server.greeting = "+OK POP3 server ready <1896.697170952@dbc.mtview.ca.us>\r\n";
    client.setUserName("mrose");
    client.setPassword("tanstaaf");
    // Only the exact digest is accepted. A wrong one would get -ERR, and the client would then
    // fall back to USER and PASS, which the last two checks would catch.
    server.hook = [](const QByteArray& l) -> std::optional<Reply> {
        if (l.startsWith("APOP "))
            return Reply{l == "APOP mrose c4c9334bac560ecc979e58001b3e22fb" ? "+OK\r\n" : "-ERR\r\n"};
        return std::nullopt;
    };
    client.logIn();
    EXPECT_EQ(client.resultCode(), 0) << client.lastError().toStdString();
    EXPECT_FALSE(server.receivedCommand("USER"));
    EXPECT_FALSE(server.receivedCommand("PASS"));
}

// The greeting carries a timestamp, so the client tries APOP first. The server does not accept it
// here, and the log-in must still succeed with the password in the same call.
TEST_F(Pop3ScriptedTest, RefusedApopFallsBackToUserPass)
{
    server.greeting = "+OK ready <123.456@host>\r\n";
    client.logIn();
    EXPECT_EQ(client.resultCode(), 0) << client.lastError().toStdString();
    EXPECT_TRUE(server.receivedCommand("APOP"));
    EXPECT_TRUE(server.receivedCommand("PASS"));
}

TEST_F(Pop3ScriptedTest, WrongPasswordIsAnAuthFailureWithoutThePassword)
{
    client.setPassword("wrong-one");
    server.hook = [](const QByteArray& l) -> std::optional<Reply> {
        // mid(5) skips "PASS " and leaves the password as the client sent it, so the refusal text
        // contains it word for word.
        if (l.startsWith("PASS"))
            return Reply{"-ERR bad password " + l.mid(5) + "\r\n"}; // a careless server echoes it
        return std::nullopt;
    };
    client.logIn();
    EXPECT_EQ(client.resultCode(), nb::Pop3AuthFailed);
    EXPECT_FALSE(client.lastError().contains("wrong-one")) << client.lastError().toStdString();
}

// The function turns the password into the form in which the server repeats it. Lambdas without
// captures convert to this plain pointer.
struct EchoCase
{
    const char* name;
    QByteArray (*echo)(const QByteArray& password);
};

class Pop3PasswordEcho : public Pop3ScriptedTest, public ::testing::WithParamInterface<EchoCase>
{
};

// Letters and digits only, case folded, as a reader would still recognise them.
QString skeleton(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            out += c.toCaseFolded();
    return out;
}

TEST_P(Pop3PasswordEcho, ARefusalThatEchoesThePasswordNeverShowsIt)
{
    const QByteArray password = "Sesame2Open";
    client.setPassword(QString::fromLatin1(password));
    // The echo is worked out once and captured by value, so the hook does not depend on the test
    // parameter.
    const QByteArray echoed = GetParam().echo(password);
    server.hook = [echoed](const QByteArray& l) -> std::optional<Reply> {
        if (l.startsWith("PASS"))
            return Reply{"-ERR [AUTH] no such password: " + echoed + "\r\n"};
        return std::nullopt;
    };
    client.logIn();
    EXPECT_EQ(client.resultCode(), nb::Pop3AuthFailed);
    const QString reason = client.lastError();
    // The user must still learn that the log-in was refused; an empty reason would pass the next
    // check without telling anything.
    EXPECT_TRUE(reason.startsWith("Log-in refused")) << reason.toStdString();
    // Both sides are reduced first, so "S-e-s-a-m-e-2-O-p-e-n-" and "'Sesame' '2OPEN'" both count
    // as showing "sesame2open".
    EXPECT_FALSE(skeleton(reason).contains(skeleton(QString::fromLatin1(password)))) << reason.toStdString();
}

// For Sesame2Open, split_in_two gives "Sesa me2Open", and quoted_in_pieces changes the case of the
// second part as well as adding quotes.
INSTANTIATE_TEST_SUITE_P(
    Table, Pop3PasswordEcho,
    ::testing::Values(EchoCase{"as_sent", [](const QByteArray& p) { return p; }},
                      EchoCase{"upper_cased", [](const QByteArray& p) { return p.toUpper(); }},
                      EchoCase{"lower_cased", [](const QByteArray& p) { return p.toLower(); }},
                      EchoCase{"split_in_two", [](const QByteArray& p) { return p.left(4) + " " + p.mid(4); }},
                      EchoCase{"spelt_out",
                               [](const QByteArray& p) {
                                   QByteArray out;
                                   for (const char c : p)
                                       out += c + QByteArray("-");
                                   return out;
                               }},
                      EchoCase{"quoted_in_pieces",
                               [](const QByteArray& p) { return "'" + p.left(6) + "' '" + p.mid(6).toUpper() + "'"; }}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the echo tests: hiding the password must not cost the user a useful reason.
// Only the -ERR marker is replaced by the client's own opening words.
TEST_F(Pop3ScriptedTest, ARefusalWithoutThePasswordIsShownAsTheServerSaidIt)
{
    server.hook = [](const QByteArray& l) -> std::optional<Reply> {
        if (l.startsWith("PASS"))
            return Reply{"-ERR [IN-USE] mailbox locked by another session\r\n"};
        return std::nullopt;
    };
    client.logIn();
    EXPECT_EQ(client.resultCode(), nb::Pop3AuthFailed);
    EXPECT_EQ(client.lastError(), "Log-in refused: [IN-USE] mailbox locked by another session");
}

struct LineEndCase
{
    const char* name;
    bool bareLf;
};

class Pop3LineEnds : public Pop3ScriptedTest, public ::testing::WithParamInterface<LineEndCase>
{
};

TEST_P(Pop3LineEnds, DotStuffedLinesComeBackAsWritten)
{
    server.bareLf = GetParam().bareLf;
    // A line of a single dot would end the message if sent as it is, so the server doubles leading
    // dots and the client must take one off again. The last line, a dot and a space, must not be
    // taken for the end, and its space must survive.
    server.messages = {message("dots", ".\r\n..\r\n.hidden\r\nplain\r\n. \r\n")};
    client.logIn();
    ASSERT_EQ(client.resultCode(), 0);
    EXPECT_EQ(client.messageCount(), 1);
    EXPECT_EQ(readMessage(1), "dots");
    EXPECT_EQ(client.body(), ".\n..\n.hidden\nplain\n. ");
    client.messageId();
    // Asked a second time, the id must be the same and must not disturb the result code.
    EXPECT_EQ(client.messageId(), "uid-1");
    EXPECT_EQ(client.resultCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, Pop3LineEnds,
                         ::testing::Values(LineEndCase{"crlf", false}, LineEndCase{"bare_lf", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without UIDL the client reads just the header through TOP. A message that has no Message-ID
// gives an empty id with result code 0, so callers must not treat an empty id as a failure.
TEST_F(Pop3ScriptedTest, WithoutUidlTheIdIsTheMessageIdHeaderFromTheHeaderOnly)
{
    server.capabilities = {"USER", "TOP"};
    server.messages = {message("a", "x\r\n", "Message-ID: <a1@example.org>\r\n"), message("b", "y\r\n")};
    client.logIn();
    client.retrieveMessage(1);
    client.parseMessage();
    EXPECT_EQ(client.messageId(), "<a1@example.org>");
    client.retrieveMessage(2);
    client.parseMessage();
    EXPECT_EQ(client.messageId(), "");
    EXPECT_EQ(client.resultCode(), 0);
    EXPECT_FALSE(server.receivedCommand("UIDL"));
    EXPECT_FALSE(server.receivedCommand("RETR"));
    EXPECT_TRUE(server.receivedCommand("TOP"));
}

// With CAPA, UIDL and TOP all refused, only a full download can supply the id. That download is
// then reused for the subject, hence a single RETR.
TEST_F(Pop3ScriptedTest, ServerWithoutCapaUidlOrTopStillGivesIds)
{
    server.messages = {message("a", "x\r\n", "Message-ID: <a1@example.org>\r\n")};
    server.hook = [](const QByteArray& l) -> std::optional<Reply> {
        if (l == "CAPA" || l == "UIDL" || l.startsWith("TOP"))
            return Reply{"-ERR what\r\n"};
        return std::nullopt;
    };
    client.logIn();
    ASSERT_EQ(client.resultCode(), 0);
    client.retrieveMessage(1);
    client.parseMessage();
    EXPECT_EQ(client.messageId(), "<a1@example.org>");
    EXPECT_EQ(client.subject(), "a");
    EXPECT_EQ(server.received.count("RETR 1"), 1);
}

TEST_F(Pop3ScriptedTest, MalformedListingLinesAreIgnored)
{
    server.messages = {message("a", "x\r\n"), message("b", "y\r\n", "Message-ID: <b@example.org>\r\n")};
    // The mailbox has two messages, so of the UIDL lines only "1 first" is usable: the others have
    // a number out of range or no number. In the LIST reply "12x" is not a size, which leaves only
    // the line for message 2.
    server.hook = [](const QByteArray& l) -> std::optional<Reply> {
        if (l == "UIDL")
            return Reply{"+OK\r\n1 first\r\n2000000000 huge\r\n-1 neg\r\nnonsense\r\n3 beyond\r\n.\r\n"};
        if (l == "LIST")
            return Reply{"+OK\r\n1 12x\r\n2 77\r\n999999999 5\r\n.\r\n"};
        return std::nullopt;
    };
    client.logIn();
    client.retrieveMessage(1);
    client.parseMessage();
    EXPECT_EQ(client.messageId(), "first");
    client.retrieveMessage(2);
    client.parseMessage();
    EXPECT_EQ(client.messageId(), "<b@example.org>"); // no UIDL line for it: its header
    // 77 is also the true length of this message: 31 bytes for From, 12 for Subject, 29 for
    // Message-ID, 2 for the blank line and 3 for the body.
    EXPECT_EQ(client.size(), 77);
    client.retrieveMessage(1);
    client.parseMessage();
    EXPECT_EQ(client.size(), server.messages[0].size()); // unreadable LIST line: counted from the message
    EXPECT_EQ(client.resultCode(), 0);
}

TEST_F(Pop3ScriptedTest, NotAPop3ServerIsAProtocolError)
{
    // The greeting is acceptable, so the failure has to come from a command reply that starts with
    // neither +OK nor -ERR.
    server.greeting = "+OK\r\n";
    server.hook = [](const QByteArray&) -> std::optional<Reply> { return Reply{"HTTP/1.1 400 Bad Request\r\n"}; };
    client.logIn();
    EXPECT_EQ(client.resultCode(), nb::Pop3ProtocolError);
}

// A server that speaks POP3 but declines is reported differently from one that does not speak it.
TEST_F(Pop3ScriptedTest, RefusingGreetingIsAServerError)
{
    server.greeting = "-ERR too busy\r\n";
    client.logIn();
    EXPECT_EQ(client.resultCode(), nb::Pop3ServerError);
}

TEST_F(Pop3ScriptedTest, LineBreakInUserNameOrPasswordIsNeverSent)
{
    // Sent as they are, these values would put "DELE 1" on a command line of its own and could
    // delete mail. One case uses CRLF in the name, the other a lone LF in the password.
    for (const auto& [user, password] : {std::pair<QString, QString>{"ann\r\nDELE 1", "secret"},
                                         std::pair<QString, QString>{"ann", "secret\nDELE 1"}}) {
        client.setUserName(user);
        client.setPassword(password);
        client.logIn();
        EXPECT_EQ(client.resultCode(), nb::Pop3AuthFailed);
    }
    // The refusal comes before any connection is made, so not even the user name leaves the
    // client.
    EXPECT_EQ(server.sessions, 0);
}

TEST_F(Pop3ScriptedTest, CallsOutsideASessionFailQuietly)
{
    // A count of 0 is also what an empty mailbox would give, so the result code is needed to tell
    // the two apart.
    EXPECT_EQ(client.messageCount(), 0);
    EXPECT_EQ(client.resultCode(), nb::Pop3NotConnected);
    client.retrieveMessage(1);
    EXPECT_NE(client.resultCode(), 0);
    client.parseMessage();
    EXPECT_EQ(client.messageId(), "");
    EXPECT_EQ(client.sender(), "");
    EXPECT_EQ(client.size(), 0);
    EXPECT_NE(client.resultCode(), 0);
    // Quitting without a session must leave the client fit for the log-in that follows.
    client.quit();
    client.logIn();
    ASSERT_EQ(client.resultCode(), 0);
    // The mailbox holds messages 1 and 2, so these are the numbers just outside the range and a
    // negative one.
    for (const int16_t bad : {int16_t(0), int16_t(-1), int16_t(3)}) {
        client.retrieveMessage(bad);
        EXPECT_EQ(client.resultCode(), nb::Pop3NoSuchMessage);
    }
}

TEST(Pop3ClientTest, UnreachableOrInvalidServerFailsTheLogIn)
{
    Pop3Client client;
    client.setUserName("u");
    client.setPassword("p");
    client.setTimeout(2);
    // The cases cover a local port where normally nothing listens, a port above 65535 and names
    // that cannot be resolved. All give the same result, so callers need only one branch for them.
    for (const QString& host : {QString("127.0.0.1:1"), QString("host:99999"), QString(), QString("no such host")}) {
        client.setHostName(host);
        client.logIn();
        EXPECT_EQ(client.resultCode(), nb::Pop3ConnectFailed) << host.toStdString();
    }
}

// The allowed range is 1 to 60 seconds. Values outside are moved to the nearest end instead of
// being refused: 0 becomes 1 and 600 becomes 60.
TEST(Pop3ClientTest, TimeoutIsClampedToTheAllowedRange)
{
    Pop3Client client;
    EXPECT_EQ(client.timeout(), 10);
    EXPECT_EQ(client.port(), 110);
    client.setTimeout(0);
    EXPECT_EQ(client.timeout(), 1);
    client.setTimeout(600);
    EXPECT_EQ(client.timeout(), 60);
    client.setTimeout(30);
    EXPECT_EQ(client.timeout(), 30);
}

} // namespace
