/*
 * Builds tables of badly behaved POP3 servers and awkward messages, and walks a mailbox through
 * Pop3Control to see how the client copes. A server case holds a function that changes a
 * ScriptedPop3Server, together with the result code and the phrase expected from the first failing
 * call. HostileServers gives that server two plain messages, lets the case alter it and only then
 * starts listening, with a second, well-behaved server beside it. walkMailbox makes the client
 * calls in a fixed order and records the first failure, the time taken and how many messages were
 * read whole. The message cases pair raw mail with the subject, text and sender that should be
 * shown, and hasHiddenCharacters finds characters that such a display must not contain.
 */
#include "tests/platform/pop3/HostilePop3Cases.h"

#include "platform/pop3/Pop3Control.h"
#include "platform/pop3/Pop3Result.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace nbtest {

namespace {

using Reply = ScriptedPop3Server::Reply;

// The same seed gives the same bytes in each run, so a failing case can be repeated. The size must
// be at least 1, because the first byte is overwritten.
QByteArray noise(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray out(size, Qt::Uninitialized);
    for (char& c : out)
        c = static_cast<char>(random.bounded(256));
    out[0] = '\x01'; // never "+OK" or "-ERR" by chance
    return out;
}

// Answers one command (the whole line, or its verb followed by arguments).
void on(ScriptedPop3Server& s, const QByteArray& verb, const Reply& reply)
{
    // Setting the hook replaces any hook set before, so calling on() twice keeps only the second.
    // A case that has to answer two commands writes one hook for both. The verb and reply are
    // captured by value because the hook runs long after this call has returned.
    s.hook = [verb, reply](const QByteArray& line) -> std::optional<Reply> {
        // The blank belongs to the test: "RETR" matches "RETR" and "RETR 1" but not a longer word
        // that merely starts with it.
        if (line == verb || line.startsWith(verb + ' '))
            return reply;
        return std::nullopt;
    };
}

// A certificate signed by itself, made once per process.
bool selfSignedCertificate(QString& cert, QString& key)
{
    // Static, so the directory and the two files in it last until the process ends; a local one
    // would delete them on return, before a server could load them.
    static QTemporaryDir dir;
    // The lambda runs on the first call only, and its result is kept either way: after a failure,
    // later calls return false without trying again.
    static const bool made = [] {
        QProcess openssl;
        // Passes what openssl writes to its error channel on to the test's own, so that the cause
        // of a failure shows in the test log.
        openssl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                       "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", dir.filePath("key.pem"),
                       "-out", dir.filePath("cert.pem")});
        // waitForFinished() is false when openssl cannot be started or takes more than 30 seconds,
        // and the exit code is then not looked at.
        return openssl.waitForFinished(30000) && openssl.exitCode() == 0;
    }();
    // Both paths are set even when no files were made, so the caller has to go by the return
    // value.
    cert = dir.filePath("cert.pem");
    key = dir.filePath("key.pem");
    return made;
}

// Makes a case in which the server drops the connection instead of answering the verb. The walk
// must reach that command for the case to mean anything, which is why TOP, offered only by a
// changed capability list, has an entry of its own.
HostilePop3Case resetAt(const char* name, const QByteArray& verb)
{
    return {name, [verb](ScriptedPop3Server& s) { on(s, verb, Reply{.reset = true}); }, nb::Pop3ConnectionLost,
            "closed"};
}

// The count is only a claim: the walk goes by the listing, reads the two
// messages really there and nothing fails.
HostilePop3Case hugeCount(const char* name, const QByteArray& count)
{
    return {name, [count](ScriptedPop3Server& s) { on(s, "STAT", Reply{"+OK " + count + " 0\r\n"}); },
            nb::Pop3Ok, ""};
}

} // namespace

QList<HostilePop3Case> hostilePop3Cases()
{
    // Neither part holds a line end, so the greeting line never completes however long the client
    // waits. Bytes keep coming every 100 ms, so a timer restarted by each arrival would not run
    // out.
    const Reply slowGreeting{.bytes = "+OK", .endless = " still greeting", .dripMs = 100};
    QList<HostilePop3Case> cases = {
        {"noise_for_greeting", [](ScriptedPop3Server& s) { s.greetingReply = Reply{noise(4096, 1)}; },
         nb::Pop3ProtocolError, "not a POP3"},
        {"noise_for_stat", [](ScriptedPop3Server& s) { on(s, "STAT", Reply{noise(4096, 2) + "\r\n"}); },
         nb::Pop3ProtocolError, "not a POP3"},
        {"noise_without_end_for_retr",
         [](ScriptedPop3Server& s) { on(s, "RETR", Reply{.bytes = "+OK\r\n", .endless = noise(64 * 1024, 3)}); },
         nb::Pop3ProtocolError, "longer than"},
        {"greeting_without_line_end", [](ScriptedPop3Server& s) { s.greeting = "+OK ready"; }, nb::Pop3Timeout,
         "time-out"},
        {"stat_without_line_end", [](ScriptedPop3Server& s) { on(s, "STAT", Reply{"+OK 2 100"}); }, nb::Pop3Timeout,
         "time-out"},
        // A long line of a message is cut, the message still read.
        {"ten_megabyte_line_in_message",
         [](ScriptedPop3Server& s) {
             // Replaces the first of the two messages that HostileServers put there before calling
             // arrange(); first() needs the list to be filled already.
             s.messages.first() = "Subject: long\r\n\r\n" + QByteArray(10 * 1024 * 1024, 'x') + "\r\n";
         },
         nb::Pop3Ok, ""},
        // Passed over, not kept, yet a line without end still ends: at the
        // size the listing gave, not at the time-out.
        {"endless_line_in_message",
         [](ScriptedPop3Server& s) {
             // One hook answers both the listing and the message, because a second call of on()
             // would discard the first.
             s.hook = [](const QByteArray& l) -> std::optional<Reply> {
                 // Covers both commands that can fetch a message, so the case holds whichever one
                 // the client sends.
                 if (l.startsWith("RETR") || l.startsWith("TOP"))
                     return Reply{.bytes = "+OK\r\nSubject: a\r\n\r\n", .endless = QByteArray(64 * 1024, 'x')};
                 // The claimed 4000000 octets are passed quickly by pieces of 65536 bytes: 61 of
                 // them make 3997696, so the 62nd goes over. That lets the size end the reply well
                 // before the time-out.
                 if (l == "LIST")
                     return Reply{"+OK\r\n1 4000000\r\n2 4000000\r\n.\r\n"};
                 return std::nullopt;
             };
         },
         nb::Pop3ProtocolError, "longer than"},
        {"ten_megabyte_greeting",
         [](ScriptedPop3Server& s) { s.greeting = "+OK " + QByteArray(10 * 1024 * 1024, 'g') + "\r\n"; },
         nb::Pop3ProtocolError, "64 KiB"},
        // Qt's socket does not report a reset that comes as the connection is
        // made: the time-out ends it.
        {"reset_on_connection", [](ScriptedPop3Server& s) { s.greetingReply = Reply{.reset = true}; },
         nb::Pop3Timeout, "time-out"},
        resetAt("reset_at_capa", "CAPA"),
        resetAt("reset_at_user", "USER"),
        resetAt("reset_at_pass", "PASS"),
        resetAt("reset_at_stat", "STAT"),
        resetAt("reset_at_uidl", "UIDL"),
        resetAt("reset_at_list", "LIST"),
        resetAt("reset_at_retr", "RETR"),
        resetAt("reset_at_quit", "QUIT"),
        {"reset_at_top",
         [](ScriptedPop3Server& s) {
             // Replaces the whole list so that TOP is among the announced commands; without it the
             // client would have no reason to send TOP and the reset would not happen.
             s.capabilities = {"USER", "TOP"};
             on(s, "TOP", Reply{.reset = true});
         },
         nb::Pop3ConnectionLost, "closed"},
        {"reset_inside_message",
         [](ScriptedPop3Server& s) {
             // The reply stops in the middle of a header line, with no line end and no closing
             // dot, so what has arrived must not pass for a whole message.
             on(s, "RETR", Reply{.bytes = "+OK\r\nFrom: a@example.org\r\nSubject: cut", .reset = true});
         },
         nb::Pop3ConnectionLost, "closed"},
        {"stls_answered_then_clear_text",
         [](ScriptedPop3Server& s) {
             // Added to the capabilities already there, so the rest of the log-in stays as usual.
             s.capabilities << "STLS";
             // Both lines go out as one reply, so the second lies in clear text where the TLS
             // handshake should begin. The client has to fail there, not take that line as the
             // answer to its next command.
             on(s, "STLS", Reply{"+OK begin\r\n+OK still in clear text\r\n"});
         },
         nb::Pop3TlsFailed, "STLS"},
        {"self_signed_certificate",
         [](ScriptedPop3Server& s) {
             QString cert, key;
             // qFatal() ends the whole test program. Going on without a certificate would let the
             // connection fail for another reason and tell nothing about self-signed ones.
             if (!selfSignedCertificate(cert, key) || !s.useTls(cert, key))
                 qFatal("no self-signed certificate for the TLS case");
         },
         nb::Pop3TlsFailed, "self-signed", true},
        {"clear_text_on_the_tls_port", [](ScriptedPop3Server&) {}, nb::Pop3TlsFailed, "TLS", true},
        {"endless_capa", [](ScriptedPop3Server& s) { on(s, "CAPA", Reply{.bytes = "+OK\r\n", .endless = "X-CAP\r\n"}); },
         nb::Pop3ProtocolError, "longer than"},
        {"endless_uidl",
         [](ScriptedPop3Server& s) { on(s, "UIDL", Reply{.bytes = "+OK\r\n", .endless = "1 uid-1\r\n"}); },
         nb::Pop3ProtocolError, "longer than"},
        {"endless_list", [](ScriptedPop3Server& s) { on(s, "LIST", Reply{.bytes = "+OK\r\n", .endless = "1 40\r\n"}); },
         nb::Pop3ProtocolError, "longer than"},
        {"endless_retr",
         [](ScriptedPop3Server& s) {
             // The header is complete and the body goes on with whole lines, but the line with a
             // single dot that ends a POP3 message never comes.
             on(s, "RETR", Reply{.bytes = "+OK\r\nSubject: a\r\n\r\n", .endless = "more of the body\r\n"});
         },
         nb::Pop3ProtocolError, "longer than"},
        {"endless_header",
         [](ScriptedPop3Server& s) { on(s, "RETR", Reply{.bytes = "+OK\r\n", .endless = "X-Filler: more\r\n"}); },
         nb::Pop3ProtocolError, "longer than"},
        {"endless_top",
         [](ScriptedPop3Server& s) {
             s.capabilities = {"USER", "TOP"};
             on(s, "TOP", Reply{.bytes = "+OK\r\n", .endless = "X-Filler: more\r\n"});
         },
         nb::Pop3ProtocolError, "longer than"},
        {"drip_of_the_greeting", [slowGreeting](ScriptedPop3Server& s) { s.greetingReply = slowGreeting; },
         nb::Pop3Timeout, "time-out"},
        {"drip_of_a_byte_per_100ms_for_capa",
         [](ScriptedPop3Server& s) { on(s, "CAPA", Reply{.bytes = "+OK\r\n", .endless = "X\r\n", .dripMs = 100}); },
         nb::Pop3Timeout, "time-out"},
        {"drip_of_a_line_per_500ms_for_uidl",
         [](ScriptedPop3Server& s) {
             // At one drip per 500 ms, about four fit into the two seconds of HostileTimeout, so
             // the reply is still tiny when time runs out and a size limit cannot be what ends it.
             on(s, "UIDL", Reply{.bytes = "+OK\r\n", .endless = "1 uid-1\r\n", .dripMs = 500, .dripBytes = 64});
         },
         nb::Pop3Timeout, "time-out"},
        {"drip_of_a_line_per_500ms_for_retr",
         [](ScriptedPop3Server& s) {
             s.hook = [](const QByteArray& l) -> std::optional<Reply> {
                 // Four drips of at most 64 bytes are 256 bytes, far below the 100000 octets
                 // listed further down. With a small listed size the case could end as "longer
                 // than" instead of "time-out".
                 if (l.startsWith("RETR"))
                     return Reply{.bytes = "+OK\r\n", .endless = "Subject: slow\r\n", .dripMs = 500, .dripBytes = 64};
                 if (l == "LIST") // room for many lines: only the deadline can end it
                     return Reply{"+OK\r\n1 100000\r\n2 100000\r\n.\r\n"};
                 return std::nullopt;
             };
         },
         nb::Pop3Timeout, "time-out"},
        hugeCount("stat_count_2147483647", "2147483647"),
        hugeCount("stat_count_2147483646", "2147483646"),
        hugeCount("stat_count_100000000", "100000000"),
    };
    return cases;
}

namespace {

// Ends after the Content-Type line without the blank line that closes a header. Each caller adds
// that itself, or could first add more header lines.
QByteArray mailHeader(const QByteArray& subject, const QByteArray& contentType)
{
    return "From: \"Ann\" <ann@example.org>\r\nTo: bob@example.org\r\nSubject: " + subject
           + "\r\nDate: Tue, 15 Dec 2026 10:30:00 +0000\r\nMIME-Version: 1.0\r\nContent-Type: " + contentType
           + "\r\n";
}

// One line of `length` bytes in the given place of a message.
HostileMessageCase longLine(const char* name, const char* place, qsizetype length)
{
    // A QByteArray makes the comparisons below compare the text; two const char pointers would be
    // compared by address.
    const QByteArray where(place);
    // 'Q' belongs to the base64 alphabet, so the attachment line is valid data: 102400 of them
    // decode to 76800 bytes. Elsewhere a plain letter is enough.
    const QByteArray line(length, where == "attachment" ? 'Q' : 'w');
    const QByteArray text = "text/plain; charset=utf-8";
    // The expected subject is only a beginning, "Long www", because the rest of so long a line may
    // be cut. The body is checked too, to show that reading goes on properly after the line.
    if (where == "header")
        return {name, mailHeader("Long " + line, text) + "\r\nThe text after it.\r\n", "Long www",
                "The text after it."};
    if (where == "text")
        return {name, mailHeader("Long text", text) + "\r\nStart " + line + "\r\nThe text after it.\r\n",
                "Long text", "Start www"};
    if (where == "html")
        return {name,
                mailHeader("Long HTML", "text/html; charset=utf-8") + "\r\n<p>Start " + line
                    + "</p>\r\n<p>The text after it.</p>\r\n",
                "Long HTML", "Start www"};
    // Reached for "attachment" and for any place not named above. Here the expected text stands in
    // the part before the long line, so it must survive what follows it.
    return {name,
            mailHeader("Long attachment", "multipart/mixed; boundary=\"b1\"")
                + "\r\n--b1\r\nContent-Type: text/plain\r\n\r\nThe text after it.\r\n"
                  "--b1\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n"
                  "Content-Disposition: attachment; filename=\"a.bin\"\r\n\r\n"
                + line + "\r\n--b1--\r\n",
            "Long attachment", "The text after it."};
}

// Base64 keeps the header itself plain ASCII, so control and bidi characters appear only once the
// word is decoded. The word is not split, whatever its length.
QByteArray utf8Word(const QString& text)
{
    return "=?utf-8?B?" + text.toUtf8().toBase64() + "?=";
}

// A message whose From, Subject and Date are given as they are sent.
QByteArray fields(const QByteArray& from, const QByteArray& subject,
                  const QByteArray& date = "Tue, 15 Dec 2026 10:30:00 +0000")
{
    // The three values go in unescaped, so the caller must supply them already encoded or
    // deliberately malformed.
    return "From: " + from + "\r\nTo: bob@example.org\r\nSubject: " + subject + "\r\nDate: " + date
           + "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nThe text after it.\r\n";
}

} // namespace

bool hasHiddenCharacters(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        // Characters above U+FFFF take two units, and each half alone has the category of a
        // surrogate, not a format character. Joining them lets a tag character such as U+E0067 be
        // found; the extra step of i then passes over the second half.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        const QChar::Category cat = QChar::category(c);
        // U+2028 and U+2029 are in the separator categories, so they are tested by value. Tab, CR
        // and LF count as controls, so they are reported as well.
        if (cat == QChar::Other_Control || cat == QChar::Other_Format || c == 0x2028 || c == 0x2029)
            return true;
    }
    return false;
}

QList<HostileMessageCase> hostileMessageCases()
{
    constexpr qsizetype kb = 1024;
    // U+202E makes a viewer draw what follows from right to left until U+202C. The expected sender
    // has both marks removed and the letters left in the order in which they were sent.
    const QString rlo = QStringLiteral("Support \u202Egnp.lapyap@ecivres\u202C");
    // Only the control character goes, not the visible rest of a sequence: ESC [31m leaves "[31m".
    // A run of encoded line breaks becomes one space, so "first", two CRLFs and "Bcc:" give "first
    // Bcc:". The padded name leaves fromShown empty and checks just the end, where the real
    // address must still stand after 3000 filler letters.
    return {
        // Characters that change what is seen or heard.
        {"right_to_left_override_in_from", fields(utf8Word(rlo) + " <x@evil.test>", "Invoice"), "Invoice",
         "The text after it.", "Support gnp.lapyap@ecivres <x@evil.test>"},
        {"zero_width_isolates_and_bom_in_subject",
         fields("ann@example.org", utf8Word(QStringLiteral("\uFEFFPay\u200BPal \u2066inv\u2069oice\u200D\u2060"))),
         "PayPal invoice", "The text after it.", "ann@example.org"},
        {"escape_bell_and_delete_in_subject_and_from",
         fields(utf8Word(QStringLiteral("\x1B]0;Ann\x07\x7F")) + " <ann@example.org>",
                "=?utf-8?Q?Alert=1B[31m_red=07=7F_end=C2=9B?="),
         "Alert[31m red end", "The text after it.", "]0;Ann <ann@example.org>"},
        {"line_breaks_in_encoded_subject_and_from",
         fields("=?utf-8?Q?Ann=0D=0AX-Evil:_1?= <ann@example.org>", "=?utf-8?Q?first=0D=0A=0D=0ABcc:_x@y?="),
         "first Bcc: x@y", "The text after it.", "Ann X-Evil: 1 <ann@example.org>"},
        {"escape_in_date", fields("ann@example.org", "Dated", "\x1B[2J15 Dec 2026 \x1B[0m"), "Dated",
         "The text after it.", "ann@example.org"},
        {"display_name_that_is_another_address",
         fields("\"security@yourbank.example\" <attacker@evil.test>", "Verify your account"),
         "Verify your account", "The text after it.", "security@yourbank.example <attacker@evil.test>"},
        {"display_name_padded_past_what_is_kept",
         fields("\"security@yourbank.example " + QByteArray(3000, 'x') + "\" <attacker@evil.test>", "Verify"),
         "Verify", "The text after it.", {}, "x <attacker@evil.test>"},
        // One line too long to keep.
        longLine("header_line_70_kb", "header", 70 * kb),
        longLine("header_line_1_mb", "header", 1024 * kb),
        longLine("text_line_100_kb", "text", 100 * kb),
        longLine("text_line_20_mb", "text", 20 * 1024 * kb),
        longLine("html_line_100_kb", "html", 100 * kb),
        longLine("html_line_1_mb", "html", 1024 * kb),
        longLine("attachment_line_100_kb", "attachment", 100 * kb),
        longLine("attachment_line_1_mb", "attachment", 1024 * kb),
    };
}

HostileServers::HostileServers(const HostilePop3Case& c)
{
    hostile.messages = {"Subject: one\r\n\r\nfirst\r\n", "Subject: two\r\n\r\nsecond\r\n"};
    // Comes after the messages, which some cases change, and before listen(), so that no client
    // can connect to a server that is only half set up.
    c.arrange(hostile);
    sound.messages = {"From: \"Ann\" <ann@example.org>\r\nSubject: still here\r\n\r\nhello\r\n"};
    // The second server is started only if the first one listens; false therefore covers either
    // failure, and a test should check it before using the addresses.
    listening = hostile.listen() && sound.listen();
    hostileHost = (c.tlsAccount ? QStringLiteral("pop3s://") : QString()) + hostile.hostAndPort();
}

HostileWalk walkMailbox(nb::Pop3Control& pop3)
{
    HostileWalk walk;
    QElapsedTimer clock;
    clock.start();
    // Tells whether the call just made failed, and so has to be asked before the next one changes
    // the result code. Only the first failure is stored; later ones still return true.
    const auto failed = [&](const char* call) {
        if (pop3.resultCode() == 0)
            return false;
        if (walk.failedCall.isEmpty()) {
            walk.failedCall = QString::fromLatin1(call);
            walk.result = pop3.resultCode();
            walk.reason = pop3.lastError();
        }
        return true;
    };
    pop3.logIn();
    if (!failed("logIn")) {
        // retrieveMessage() takes an int16_t, so the count is capped at 32767 and the cast below
        // keeps its value. j is wider so that it can reach 32768 and end the loop. A count of zero
        // or less skips the loop.
        const int32_t count = std::min<int32_t>(pop3.messageCount(), INT16_MAX);
        failed("messageCount");
        for (int32_t j = 1; j <= count; ++j) {
            pop3.retrieveMessage(static_cast<int16_t>(j));
            // One bad message does not end the walk: the next is still tried, and quit() is still
            // reached.
            if (failed("retrieveMessage"))
                continue;
            pop3.parseMessage();
            // An empty ID without an error means there is nothing to list, so the message is
            // passed over and not counted.
            const QString id = pop3.messageId();
            if (failed("messageId") || id.isEmpty())
                continue;
            // Each value on its own: a later call may hide an earlier failure.
            pop3.sender();
            bool ok = !failed("sender");
            pop3.subject();
            // failed() stands before ok so that it runs even when an earlier value has failed; the
            // other way round, && would skip it.
            ok = !failed("subject") && ok;
            pop3.date();
            ok = !failed("date") && ok;
            pop3.body();
            ok = !failed("body") && ok;
            pop3.size();
            ok = !failed("size") && ok;
            if (ok)
                ++walk.listed;
        }
        // Sent only after a successful log-in. Its own failure is recorded as well, which is what
        // reset_at_quit relies on.
        pop3.quit();
        failed("quit");
    }
    walk.elapsedMs = clock.elapsed();
    return walk;
}

} // namespace nbtest
