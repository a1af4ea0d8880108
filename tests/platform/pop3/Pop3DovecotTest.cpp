/*
 * Runs the POP3 client against a real Dovecot server that is started once and shared by the tests
 * through a static pointer. A test puts raw messages into a mailbox, logs in, selects a message by
 * number, parses it, reads its values and quits; the values are then compared with what was put
 * in. Where the traffic itself matters, a TCP relay sits between client and server to drop lines
 * or to count bytes and round trips. The later tests walk a whole mailbox twice over, with and
 * without a prefetch hint, or hold the walk to a limit on what it may cost.
 */
#include "platform/pop3/Pop3Client.h"
#include "tests/platform/pop3/HostilePop3Cases.h"
#include "tests/platform/pop3/QtPrinters.h"
#include "tests/support/DovecotServer.h"
#include "tests/support/TcpRelay.h"

#include <QSet>
#include <gtest/gtest.h>

using nb::Pop3Client;

namespace {

// Builds the raw octets of a one-part message with CRLF line ends. The body gets one more CRLF at
// its end, which the tests do not expect back from body(). The Message-ID header appears only when
// an ID is given, so messages built with three arguments have none.
QByteArray simpleMessage(const QByteArray& subject, const QByteArray& from, const QByteArray& body,
                         const QByteArray& messageId = {})
{
    QByteArray m = "From: " + from + "\r\nTo: alice@example.org\r\nSubject: " + subject
                   + "\r\nDate: Tue, 15 Dec 2026 10:30:00 +0000\r\n";
    if (!messageId.isEmpty())
        m += "Message-ID: " + messageId + "\r\n";
    m += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body + "\r\n";
    return m;
}

} // namespace

// One server for the whole executable.
class DovecotEnvironment : public ::testing::Environment
{
public:
    // googletest calls this once before the first test. A fatal failure here keeps the tests from
    // running, so a server that does not start is reported once and not by each test.
    void SetUp() override
    {
        server = new nbtest::DovecotServer;
        server->addUser("alice", "alice-pw");
        // PasswordWithBlanksAndSeparators logs in with this same literal; change both together.
        server->addUser("bob", "b0b pw|with odd chars \u20ac");
        server->addUser("empty", "emptypw");
        server->addUser("carol", "carolpw");
        ASSERT_TRUE(server->start()) << server->errorText().toStdString();
    }
    void TearDown() override
    {
        delete server;
        server = nullptr;
    }
    // Set in SetUp() and read by the fixture's constructor. That order holds because googletest
    // creates a fixture object only when its test is about to run, after the environment is set
    // up.
    static inline nbtest::DovecotServer* server = nullptr;
};

// The variable exists only so that the call runs during static initialization, before main() can
// start the tests. googletest takes ownership of the environment and deletes it, so nothing here
// may do so.
const auto* const dovecotEnvironment = ::testing::AddGlobalTestEnvironment(new DovecotEnvironment);

// googletest makes a new fixture object for each test, so `client` starts without the host,
// account or result code of the test before, while the server behind `s_pop` carries on with its
// mailboxes.
class Pop3DovecotTest : public ::testing::Test
{
protected:
    Pop3DovecotTest() : s_pop(DovecotEnvironment::server) {}

    void SetUp() override
    {
        ASSERT_TRUE(s_pop && s_pop->isRunning());
        // Only alice's mailbox is emptied between tests. What a test puts into another user's
        // mailbox stays there for the tests after it, so message counts can be relied on only for
        // alice or for a user that a single test fills.
        s_pop->clearMailbox("alice");
        // Makes the client accept the test server's certificate. A client built by hand in a test
        // needs this call as well, or its log-in ends in Pop3TlsFailed.
        client.addCaCertificates(s_pop->caCertificates());
        client.setTimeout(10);
    }

    // Checks nothing itself, so that tests can use it for log-ins meant to fail; the caller must
    // look at resultCode(). All three settings are written each time, which lets one client log in
    // again with another host or password.
    void logIn(const QString& host, const QString& user, const QString& password)
    {
        client.setHostName(host);
        client.setUserName(user);
        client.setPassword(password);
        client.logIn();
    }

    nbtest::DovecotServer* s_pop;
    Pop3Client client;
};

TEST_F(Pop3DovecotTest, PlainPortUpgradesWithStlsAndReadsAMessage)
{
    s_pop->addMessage("alice", simpleMessage("Lunch?", "\"Ann Smith\" <ann@example.org>", "See you at noon.\r\nAnn"));
    logIn(s_pop->hostAndPort(), "alice", "alice-pw");
    ASSERT_EQ(client.resultCode(), 0) << client.lastError().toStdString();
    EXPECT_TRUE(client.isEncrypted());
    ASSERT_EQ(client.messageCount(), 1);
    client.retrieveMessage(1);
    ASSERT_EQ(client.resultCode(), 0);
    // retrieveMessage() picks the message and parseMessage() follows before any value is read; the
    // tests keep to this order throughout.
    client.parseMessage();
    EXPECT_FALSE(client.messageId().isEmpty());
    EXPECT_EQ(client.sender(), "\"Ann Smith\" <ann@example.org>");
    EXPECT_EQ(client.subject(), "Lunch?");
    // The CRLF inside the body comes back as a single line feed, and the CRLF that the builder put
    // after "Ann" is gone.
    EXPECT_EQ(client.body(), "See you at noon.\nAnn");
    EXPECT_FALSE(client.date().isEmpty());
    // size() counts the octets of the raw message, headers and CRLFs included, so it is compared
    // with the builder's whole output and not with the length of body().
    EXPECT_EQ(client.size(), simpleMessage("Lunch?", "\"Ann Smith\" <ann@example.org>", "See you at noon.\r\nAnn").size());
    EXPECT_EQ(client.resultCode(), 0);
    client.quit();
    EXPECT_EQ(client.resultCode(), 0);
}

TEST_F(Pop3DovecotTest, ImplicitTlsPort)
{
    s_pop->addMessage("alice", simpleMessage("Over TLS", "carl@example.org", "hello"));
    // The scheme asks for TLS from the first byte on the server's TLS port. Without it, as in the
    // test above, the connection starts in the clear and is upgraded.
    logIn("pop3s://" + s_pop->tlsHostAndPort(), "alice", "alice-pw");
    ASSERT_EQ(client.resultCode(), 0) << client.lastError().toStdString();
    EXPECT_TRUE(client.isEncrypted());
    EXPECT_EQ(client.messageCount(), 1);
    client.retrieveMessage(1);
    client.parseMessage();
    EXPECT_EQ(client.subject(), "Over TLS");
    client.quit();
}

TEST_F(Pop3DovecotTest, UntrustedCertificateFailsTheLogInWithoutClearTextFallback)
{
    // Covers both ways to TLS: the upgrade on the plain port and TLS from the start. A new client
    // in each round keeps the first failure from standing in for the second.
    for (const QString& host : {s_pop->hostAndPort(), "pop3s://" + s_pop->tlsHostAndPort()}) {
        Pop3Client stranger; // knows only the system's CAs
        stranger.setHostName(host);
        stranger.setUserName("alice");
        stranger.setPassword("alice-pw");
        stranger.logIn();
        EXPECT_EQ(stranger.resultCode(), nb::Pop3TlsFailed) << host.toStdString();
        EXPECT_FALSE(stranger.lastError().contains("alice-pw"));
        EXPECT_EQ(stranger.messageCount(), 0);
        // The code is read a second time because messageCount() was called in between; asking a
        // failed session for its count must not reset the code to 0.
        EXPECT_NE(stranger.resultCode(), 0);
    }
}

// A man in the middle strikes STLS from the capabilities. Told that TLS is
// required, the client sends neither user name nor password and says why;
// not told, it logs in in clear text and says that it did.
TEST_F(Pop3DovecotTest, StrippedStlsFailsALogInThatMustBeSecure)
{
    s_pop->addMessage("alice", simpleMessage("Hi", "ann@example.org", "hello"));
    nbtest::TcpRelay relay(s_pop->port());
    ASSERT_TRUE(relay.listen());
    // Drops a line only if it is exactly STLS once blanks and line end are trimmed, in any case:
    // "stls\r\n" goes, while a longer line that merely contains the word passes.
    relay.dropServerLine = [](const QByteArray& line) { return line.trimmed().toUpper() == "STLS"; };

    client.setRequireTls(true);
    logIn(relay.hostAndPort(), "alice", "alice-pw");
    EXPECT_EQ(client.resultCode(), nb::Pop3TlsFailed);
    EXPECT_TRUE(client.lastError().contains("no longer offers a secure connection")) << client.lastError().toStdString();
    EXPECT_FALSE(client.secured());
    // One search covers both secrets, since the password "alice-pw" begins with the user name.
    EXPECT_FALSE(relay.clientBytes().contains("alice")) << relay.clientBytes().toStdString();
    EXPECT_EQ(client.messageCount(), 0);

    client.setRequireTls(false);
    logIn(relay.hostAndPort(), "alice", "alice-pw");
    ASSERT_EQ(client.resultCode(), 0) << client.lastError().toStdString();
    EXPECT_FALSE(client.secured());
    // Also shows that the relay does record what the client sends, which gives the check above for
    // missing bytes its meaning.
    EXPECT_TRUE(relay.clientBytes().contains("alice-pw"));
    client.quit();

    // Through the same relay without the strike: TLS, so the secret stays one.
    relay.dropServerLine = nullptr;
    // The clear-text session has left "alice-pw" in the recorded bytes. They must be forgotten
    // here, or the last check of this test would find the password of the earlier log-in.
    relay.reset();
    client.setRequireTls(true);
    logIn(relay.hostAndPort(), "alice", "alice-pw");
    ASSERT_EQ(client.resultCode(), 0) << client.lastError().toStdString();
    EXPECT_TRUE(client.secured());
    EXPECT_EQ(client.messageCount(), 1);
    EXPECT_FALSE(relay.clientBytes().contains("alice-pw"));
    client.quit();
}

TEST_F(Pop3DovecotTest, WrongPasswordFailsAndTheReasonHoldsNoPassword)
{
    logIn(s_pop->hostAndPort(), "alice", "not-the-password");
    EXPECT_EQ(client.resultCode(), nb::Pop3AuthFailed);
    EXPECT_FALSE(client.lastError().isEmpty());
    EXPECT_FALSE(client.lastError().contains("not-the-password"));
    EXPECT_EQ(client.messageCount(), 0);
    // messageCount() must leave the failure of the log-in in place, hence the second look at the
    // code.
    EXPECT_NE(client.resultCode(), 0);
    // The same client logs in cleanly afterwards.
    logIn(s_pop->hostAndPort(), "alice", "alice-pw");
    EXPECT_EQ(client.resultCode(), 0) << client.lastError().toStdString();
}

TEST_F(Pop3DovecotTest, PasswordWithBlanksAndSeparators)
{
    logIn(s_pop->hostAndPort(), "bob", "b0b pw|with odd chars \u20ac");
    EXPECT_EQ(client.resultCode(), 0) << client.lastError().toStdString();
}

TEST_F(Pop3DovecotTest, EmptyMailbox)
{
    logIn(s_pop->hostAndPort(), "empty", "emptypw");
    ASSERT_EQ(client.resultCode(), 0) << client.lastError().toStdString();
    EXPECT_EQ(client.messageCount(), 0);
    EXPECT_EQ(client.resultCode(), 0);
    // There is no message 1 in an empty mailbox, so this call alone fails. The session survives
    // it: quit() below still works and sets the code back to 0.
    client.retrieveMessage(1);
    EXPECT_EQ(client.resultCode(), nb::Pop3NoSuchMessage);
    client.quit();
    EXPECT_EQ(client.resultCode(), 0);
}

TEST_F(Pop3DovecotTest, IdsAreStableAcrossSessionsAndARecheckDownloadsNoMessage)
{
    // A user of its own, so only this test's sessions are counted.
    for (int i = 0; i < 3; ++i)
        s_pop->addMessage("carol", simpleMessage("m" + QByteArray::number(i), "x@example.org", "b"));
    // Each call is one full session, from log-in to quit, that asks for nothing but IDs. The cast
    // to int16_t fits the few messages used here; the mailbox walks further down use
    // retrieveMessageNumber() with 32-bit numbers.
    const auto ids = [this] {
        logIn(s_pop->hostAndPort(), "carol", "carolpw");
        QStringList out;
        const int n = client.messageCount();
        for (int j = 1; j <= n; ++j) {
            client.retrieveMessage(static_cast<int16_t>(j));
            client.parseMessage();
            out << client.messageId();
        }
        client.quit();
        return out;
    };
    // Taken before the first log-in, because the checks below compare differences and not absolute
    // totals.
    const auto before = s_pop->sessionTotals("carol");
    const QStringList first = ids();
    const QStringList second = ids();
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first, second);
    // A set drops duplicates, so IDs such as a, a, b would give 2 and fail; 3 means that they all
    // differ.
    EXPECT_EQ(QSet<QString>(first.begin(), first.end()).size(), 3);
    for (const QString& id : first)
        EXPECT_FALSE(id.isEmpty());
    // Two calls of ids() make two sessions, so the wait is for the earlier total plus 2 before the
    // counters are compared.
    const auto after = s_pop->waitForSessions(before.sessions + 2, "carol");
    EXPECT_EQ(after.sessions, before.sessions + 2);
    // Selecting and parsing a message must not fetch it. The download may happen only once a value
    // other than the ID is asked for, and this check fails if it moves forward.
    EXPECT_EQ(after.downloads, before.downloads) << "message bytes moved for IDs alone";
}

// One row of the header table: `from` and `subject` are the raw header values put into the
// message, `sender` and `subjectText` what the client should make of them.
struct EncodedHeaderCase
{
    // Becomes part of the test's name, so it must be unique within the table and hold only
    // letters, digits and underscores.
    const char* name;
    QByteArray from;
    QByteArray subject;
    QString sender;
    QString subjectText;
};

// The first base brings the server, the client and the set-up; the second adds GetParam(), which
// gives the row under test.
class Pop3DovecotHeaders : public Pop3DovecotTest, public ::testing::WithParamInterface<EncodedHeaderCase>
{
};

TEST_P(Pop3DovecotHeaders, DecodesEncodedWords)
{
    const EncodedHeaderCase& c = GetParam();
    s_pop->addMessage("alice", simpleMessage(c.subject, c.from, "x"));
    logIn(s_pop->hostAndPort(), "alice", "alice-pw");
    ASSERT_EQ(client.resultCode(), 0);
    client.retrieveMessage(1);
    client.parseMessage();
    EXPECT_EQ(client.sender(), c.sender);
    EXPECT_EQ(client.subject(), c.subjectText);
    client.quit();
}

// The last row splits one character over two encoded words: =C3 and =BC are the two UTF-8 bytes of
// U+00FC. Decoding word by word would spoil it, so the bytes of neighbouring words have to be
// joined first, and the blanks between such words dropped. In the second row the blanks around the
// plain word "aus" must stay, and encoded words inside a quoted name are decoded too.
INSTANTIATE_TEST_SUITE_P(
    Charsets, Pop3DovecotHeaders,
    ::testing::Values(
        EncodedHeaderCase{"utf8_b", "=?UTF-8?B?Sm9zw6kgR2FyY8OtYQ==?= <jose@example.org>",
                          "=?UTF-8?B?w4RwZmVsIHVuZCBCaXJuZW4g4oKs?=", "Jos\u00e9 Garc\u00eda <jose@example.org>",
                          "\u00c4pfel und Birnen \u20ac"},
        EncodedHeaderCase{"latin1_q", "\"=?ISO-8859-1?Q?J=F6rg_M=FCller?=\" <jm@example.org>",
                          "=?iso-8859-1?q?Gr=FC=DFe?= aus =?iso-8859-1?q?K=F6ln?=",
                          "\"J\u00f6rg M\u00fcller\" <jm@example.org>", "Gr\u00fc\u00dfe aus K\u00f6ln"},
        EncodedHeaderCase{"koi8r", "=?KOI8-R?B?6dfBzg==?= <ivan@example.org>", "=?koi8-r?B?8NLJ18XU?=",
                          "\u0418\u0432\u0430\u043d <ivan@example.org>", "\u041f\u0440\u0438\u0432\u0435\u0442"},
        EncodedHeaderCase{"iso2022jp", "taro@example.jp", "=?ISO-2022-JP?B?GyRCJDMkcyRLJEEkTxsoQg==?=",
                          "taro@example.jp", "\u3053\u3093\u306b\u3061\u306f"},
        EncodedHeaderCase{"adjacent_split_utf8", "a@example.org",
                          "=?UTF-8?B?w6Q=?= =?UTF-8?B?w7Y=?= =?UTF-8?Q?=C3?= =?UTF-8?Q?=BC?=", "a@example.org",
                          "\u00e4\u00f6\u00fc"}),
    [](const ::testing::TestParamInfo<EncodedHeaderCase>& info) { return std::string(info.param.name); });

TEST_F(Pop3DovecotTest, MultipartWithALargeAttachmentGivesTheTextPart)
{
    QByteArray attachment;
    // 57 bytes give 76 Base64 characters without padding, so with its CRLF each line adds 78
    // octets. The loop stops at the first full line that reaches the limit and overshoots it by
    // less than one line.
    const QByteArray line = QByteArray(57, 'Z').toBase64() + "\r\n";
    while (attachment.size() < 6 * 1024 * 1024)
        attachment += line;
    // The text wanted sits two levels deep, in the plain part of the inner multipart, ahead of an
    // HTML twin and the attachment. Its first line ends in "=", a soft line break: "bei." and "
    // Gr=FC=DFe" join into one line, and the blank that opens the second line is the only one
    // between them.
    const QByteArray msg = "From: Report Bot <bot@example.org>\r\n"
                           "Subject: =?UTF-8?Q?Monatsbericht_f=C3=BCr_Dezember?=\r\n"
                           "Date: Mon, 14 Dec 2026 08:00:00 +0100\r\n"
                           "MIME-Version: 1.0\r\n"
                           "Content-Type: multipart/mixed; boundary=\"outer\"\r\n\r\n"
                           "This is a multi-part message.\r\n"
                           "--outer\r\n"
                           "Content-Type: multipart/alternative; boundary=inner\r\n\r\n"
                           "--inner\r\n"
                           "Content-Type: text/plain; charset=iso-8859-1\r\n"
                           "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                           "Der Bericht f=FCr Dezember liegt bei.=\r\n"
                           " Gr=FC=DFe\r\n"
                           "--inner\r\n"
                           "Content-Type: text/html; charset=utf-8\r\n\r\n"
                           "<p>Der Bericht</p>\r\n"
                           "--inner--\r\n"
                           "--outer\r\n"
                           "Content-Type: application/pdf; name=report.pdf\r\n"
                           "Content-Transfer-Encoding: base64\r\n"
                           "Content-Disposition: attachment; filename=report.pdf\r\n\r\n"
                           + attachment + "--outer--\r\n";
    s_pop->addMessage("alice", msg);
    logIn(s_pop->hostAndPort(), "alice", "alice-pw");
    ASSERT_EQ(client.resultCode(), 0);
    client.retrieveMessage(1);
    client.parseMessage();
    EXPECT_EQ(client.subject(), "Monatsbericht f\u00fcr Dezember");
    EXPECT_EQ(client.body(), "Der Bericht f\u00fcr Dezember liegt bei. Gr\u00fc\u00dfe");
    // The size is that of the whole message, attachment included, although body() gives only one
    // short line of it.
    EXPECT_EQ(client.size(), msg.size());
    EXPECT_EQ(client.resultCode(), 0);
    client.quit();
}

namespace {

// A text part of `textLines` lines, then an attachment of about
// `attachmentBytes` (none when 0); `html` makes the text an HTML part.
QByteArray mixedMessage(int i, int textLines, int attachmentBytes, bool html = false)
{
    QByteArray text;
    for (int k = 0; k < textLines; ++k)
        text += "Line " + QByteArray::number(k) + " of message " + QByteArray::number(i) + "\r\n";
    // The tags enclose all the lines as one paragraph, so the last line of text is followed by a
    // closing tag that body() must not show.
    if (html)
        text = "<p>" + text + "</p>\r\n";
    const QByteArray head = "From: \"Sender " + QByteArray::number(i) + "\" <s" + QByteArray::number(i)
                            + "@example.org>\r\nSubject: Message " + QByteArray::number(i)
                            + "\r\nDate: Tue, 15 Dec 2026 10:30:00 +0000\r\nMIME-Version: 1.0\r\n";
    const QByteArray type = html ? "text/html" : "text/plain";
    // Without an attachment the message is a single part and not a multipart with one member.
    if (attachmentBytes == 0)
        return head + "Content-Type: " + type + "; charset=utf-8\r\n\r\n" + text;
    QByteArray attachment;
    // The filler letter depends on the message number, so attachments of neighbouring messages
    // differ: 7 gives H, 30 gives E, and 26 starts again at A.
    const QByteArray line = QByteArray(57, char('A' + i % 26)).toBase64() + "\r\n";
    while (attachment.size() < attachmentBytes)
        attachment += line;
    // A boundary as short as "b" works because neither the generated text lines nor Base64 contain
    // a hyphen, so "--b" cannot turn up inside a part.
    return head + "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: " + type
           + "; charset=utf-8\r\n\r\n" + text + "--b\r\nContent-Type: application/octet-stream\r\n"
           + "Content-Disposition: attachment; filename=a.bin\r\nContent-Transfer-Encoding: base64\r\n\r\n"
           + attachment + "--b--\r\n";
}

struct Values
{
    QString id, sender, subject, date, body;
    qint64 size = 0;
    // Compares every member, so a field added to this struct is compared between the fast and the
    // slow walk without further code. walk() must fill it, though, or both sides just hold the
    // default.
    bool operator==(const Values&) const = default;
};

// googletest finds this function through the namespace of its argument, so it must stay in the
// same namespace as Values. It prints the length of the body and not its text, which can be
// thousands of lines.
void PrintTo(const Values& v, std::ostream* os)
{
    *os << v.subject.toStdString() << " (" << v.size << " octets, body " << v.body.size() << " chars)";
}

// The check's walk: every ID, then the values of every message, with the
// hint first when `prefetch` is set.
QList<Values> walk(Pop3Client& c, bool prefetch)
{
    QList<Values> out;
    const int32_t n = c.messageCount();
    QList<int32_t> all;
    // The first pass reads IDs only and appends one entry per message in order, which makes out[j
    // - 1] the entry of message j in the second pass.
    for (int32_t j = 1; j <= n; ++j) {
        c.retrieveMessageNumber(j);
        c.parseMessage();
        Values v;
        v.id = c.messageId();
        out.append(v);
        all.append(j);
    }
    // The hint has to come before the second pass, whose reads are what it is meant to speed up.
    // The values must be the same with and without it.
    if (prefetch)
        c.prefetch(all);
    for (int32_t j = 1; j <= n; ++j) {
        c.retrieveMessageNumber(j);
        c.parseMessage();
        // The reference stays valid because nothing is appended to the list during this pass.
        Values& v = out[j - 1];
        v.sender = c.sender();
        v.subject = c.subject();
        v.date = c.date();
        v.body = c.body();
        v.size = c.size();
        // Does not end the walk on failure, so one bad message is reported with its number and the
        // others are still read.
        EXPECT_EQ(c.resultCode(), 0) << j << ": " << c.lastError().toStdString();
    }
    return out;
}

} // namespace

// Thirty messages make the limit telling: a client that asked the server once for each ID would
// need at least 30 round trips, far above the 5 allowed.
TEST_F(Pop3DovecotTest, ARecheckIsOneRoundTripAfterTheTlsHandshake)
{
    QList<QByteArray> box;
    for (int i = 0; i < 30; ++i)
        box.append(mixedMessage(i, 3, 0));
    s_pop->addMessages("alice", box);
    nbtest::TcpRelay relay(s_pop->port());
    ASSERT_TRUE(relay.listen());
    logIn(relay.hostAndPort(), "alice", "alice-pw");
    ASSERT_EQ(client.resultCode(), 0) << client.lastError().toStdString();
    EXPECT_TRUE(client.isEncrypted());
    QStringList ids;
    const int32_t n = client.messageCount();
    for (int32_t j = 1; j <= n; ++j) {
        client.retrieveMessageNumber(j);
        client.parseMessage();
        ids << client.messageId();
    }
    client.quit();
    ASSERT_EQ(ids.size(), 30);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 30);
    // CAPA, STLS, two for the TLS handshake (log-in, STAT and UIDL go out
    // together behind its last flight), and QUIT.
    EXPECT_LE(relay.roundTrips(), 5);
}

TEST_F(Pop3DovecotTest, PrefetchedMessagesComeInBatchesWithTheSameValues)
{
    QList<QByteArray> box;
    // Text of 2 to 6 lines, depending on the number. Four of these are replaced below by messages
    // that a client reading only the top of each has to treat differently.
    for (int i = 0; i < 120; ++i)
        box.append(mixedMessage(i, 2 + i % 5, 0));
    box[10] = mixedMessage(10, 4, 300 * 1024);        // headers first
    box[20] = mixedMessage(20, 400, 200 * 1024);      // text longer than the top: whole
    box[30] = mixedMessage(30, 3, 200 * 1024, true);  // HTML only: whole
    box[40] = mixedMessage(40, 3000, 0);              // large, one text part
    s_pop->addMessages("alice", box);

    // One relay per walk, so that the round trips of the two are counted apart.
    nbtest::TcpRelay batched(s_pop->port()), single(s_pop->port());
    ASSERT_TRUE(batched.listen() && single.listen());
    logIn(batched.hostAndPort(), "alice", "alice-pw");
    ASSERT_EQ(client.resultCode(), 0) << client.lastError().toStdString();
    const QList<Values> fast = walk(client, true);
    client.quit();

    // A second client, so that nothing fetched in advance by the first can serve the slow walk.
    Pop3Client other;
    other.addCaCertificates(s_pop->caCertificates());
    other.setHostName(single.hostAndPort());
    other.setUserName("alice");
    other.setPassword("alice-pw");
    other.logIn();
    ASSERT_EQ(other.resultCode(), 0) << other.lastError().toStdString();
    const QList<Values> slow = walk(other, false);
    other.quit();

    ASSERT_EQ(fast.size(), 120);
    for (int i = 0; i < 120; ++i) {
        // The one-by-one walk is the reference for the batches. The next two checks compare with
        // the messages as built, so an error common to both walks shows up as well.
        EXPECT_EQ(fast[i], slow[i]) << i;
        EXPECT_EQ(fast[i].size, box[i].size()) << i;
        EXPECT_EQ(fast[i].subject, QStringLiteral("Message %1").arg(i));
    }
    EXPECT_TRUE(fast[20].body.endsWith("Line 399 of message 20")) << fast[20].body.right(80).toStdString();
    // Past the top's lines, read whole; what is kept of it is bounded.
    EXPECT_TRUE(fast[40].body.contains("Line 1000 of message 40"));
    EXPECT_TRUE(fast[40].body.endsWith("(the rest of the message is not shown)"));
    EXPECT_TRUE(fast[30].body.contains("Line 2 of message 30"));
    // One round trip per message one at a time; a few in all in batches.
    EXPECT_GT(single.roundTrips(), 120);
    EXPECT_LE(batched.roundTrips(), 16);
}

// One row of the cost table: the shape of a message, and the most octets the server may send for
// the whole session.
struct LargeMessageCase
{
    const char* name;
    int textLines;
    int attachmentBytes;
    bool html;
    qint64 maxBytesRead; // from the server, TLS and all
};

class Pop3LargeMessage : public Pop3DovecotTest, public ::testing::WithParamInterface<LargeMessageCase>
{
};

TEST_P(Pop3LargeMessage, CostsItsHeadAndTextNotItsAttachment)
{
    const LargeMessageCase& c = GetParam();
    const QByteArray msg = mixedMessage(7, c.textLines, c.attachmentBytes, c.html);
    s_pop->addMessage("alice", msg);
    nbtest::TcpRelay relay(s_pop->port());
    ASSERT_TRUE(relay.listen());
    logIn(relay.hostAndPort(), "alice", "alice-pw");
    ASSERT_EQ(client.resultCode(), 0) << client.lastError().toStdString();
    const QList<Values> v = walk(client, true);
    client.quit();
    ASSERT_EQ(v.size(), 1);
    // The full size is expected even where the byte limit below rules out that the message was
    // read whole, so it cannot come from counting what was downloaded.
    EXPECT_EQ(v[0].size, msg.size()) << c.name;
    EXPECT_EQ(v[0].subject, "Message 7");
    const QString last = QStringLiteral("Line %1 of message 7").arg(c.textLines - 1);
    EXPECT_TRUE(v[0].body.endsWith(last)) << c.name << ": " << v[0].body.right(60).toStdString();
    EXPECT_LE(relay.bytesFromServer(), c.maxBytesRead) << c.name;
}

// The first two rows allow 64 KiB for messages of 1 and 10 MiB, so fetching the attachment fails
// them at once. The last two allow 1 MiB for messages of little more than 100 KiB, which leaves
// room to read them whole.
INSTANTIATE_TEST_SUITE_P(
    Table, Pop3LargeMessage,
    ::testing::Values(LargeMessageCase{"short_text_10_mb_attachment", 5, 10 * 1024 * 1024, false, 64 * 1024},
                      LargeMessageCase{"page_of_text_1_mb_attachment", 120, 1024 * 1024, false, 64 * 1024},
                      LargeMessageCase{"long_text_whole", 600, 100 * 1024, false, 1024 * 1024},
                      LargeMessageCase{"html_only_whole", 5, 100 * 1024, true, 1024 * 1024}),
    [](const auto& info) { return std::string(info.param.name); });

class Pop3HostileMessage : public Pop3DovecotTest, public ::testing::WithParamInterface<nbtest::HostileMessageCase>
{
};

// The message is listed with what could be read, and so are the ordinary
// ones around it, in one session, in batches and one by one.
TEST_P(Pop3HostileMessage, IsListedAndSoAreTheOthers)
{
    const nbtest::HostileMessageCase& c = GetParam();
    // The ordinary messages on both sides act as markers: if the client lost its place in the
    // server's replies while reading the middle one, "after" would be missing or wrong.
    s_pop->addMessages("alice", {simpleMessage("before", "ann@example.org", "Ordinary."), c.message,
                                 simpleMessage("after", "ann@example.org", "Ordinary.")});
    // Both rounds log in to the same mailbox, filled once above, so the second also relies on the
    // first session having deleted nothing.
    for (const bool prefetch : {true, false}) {
        logIn(s_pop->hostAndPort(), "alice", "alice-pw");
        ASSERT_EQ(client.resultCode(), 0) << client.lastError().toStdString();
        const QList<Values> v = walk(client, prefetch);
        client.quit();
        ASSERT_EQ(v.size(), 3);
        EXPECT_EQ(v[0].subject, "before");
        EXPECT_TRUE(v[1].subject.startsWith(c.subjectStart)) << v[1].subject.left(60).toStdString();
        EXPECT_TRUE(v[1].body.contains(c.bodyHas)) << v[1].body.left(60).toStdString();
        EXPECT_EQ(v[1].size, c.message.size());
        // Only the header fields are checked for hidden characters; the body is not part of this
        // rule.
        for (const QString& field : {v[1].sender, v[1].subject, v[1].date})
            EXPECT_FALSE(nbtest::hasHiddenCharacters(field)) << field.left(60).toStdString();
        EXPECT_EQ(v[2].subject, "after");
        EXPECT_EQ(v[2].body, "Ordinary.");
    }
}

// The rows come from a shared function, and each needs a unique `name` that googletest accepts as
// part of a test name.
INSTANTIATE_TEST_SUITE_P(Table, Pop3HostileMessage, ::testing::ValuesIn(nbtest::hostileMessageCases()),
                         [](const auto& info) { return std::string(info.param.name); });
