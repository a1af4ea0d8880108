/*
 * Runs one POP3 session over m_conn: it logs in, counts and lists the mailbox, and reads messages
 * without sending any command that deletes. A caller logs in, selects a number with
 * retrieveMessage() and then parseMessage(), and asks for fields; the text is downloaded when the
 * first field needs it. The ensure... helpers ask the server once and keep the answer until
 * resetSession(), because message numbers hold for one session only. Where the server offers
 * PIPELINING, the log-in and the messages planned by prefetch() go out as batches through
 * sendBatch(). Outcomes end up in m_result and m_error, which the caller reads after each call.
 */
#include "platform/pop3/Pop3Client.h"

#include "platform/pop3/EncodedWords.h"
#include "platform/pop3/MailDate.h"
#include "platform/pop3/MimeMessageReader.h"
#include "platform/pop3/OneLineText.h"
#include "platform/pop3/ReplyLimits.h"
#include "platform/pop3/ServerAddress.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <memory>
#include <vector>

namespace nb {

// A call made while another one waits for the network (from the event loop
// that wait runs) would garble the dialogue; it fails with Pop3Busy instead.
class Pop3Client::BusyGuard
{
public:
    // Taken by the public calls, not by the private helpers they use: a helper that took one would
    // be refused by its own caller's guard.
    explicit BusyGuard(Pop3Client& c) : m_client(c), m_entered(!c.m_busy)
    {
        if (m_entered)
            c.m_busy = true;
        else
            c.m_result = Pop3Busy; // the waiting call sets its own result later
    }
    ~BusyGuard()
    {
        // A refused guard must leave the flag alone. If it cleared it, a third call could slip
        // into the dialogue while the first still waits.
        if (m_entered)
            m_client.m_busy = false;
    }
    // A copy would clear the flag when it goes, while the original still holds the dialogue.
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
    bool refused() const { return !m_entered; }

private:
    Pop3Client& m_client;
    bool m_entered;
};

// A RETR or TOP answer read line by line; counts the body's lines, so a TOP
// answer shorter than asked for is known to be the whole message.
struct Pop3Client::Download
{
    // The reader can be neither copied nor moved, so a Download stays where it was made;
    // fetchPlanned() keeps its downloads behind pointers for that reason.
    MimeMessageReader reader;
    qint64 bodyLines = 0;
    qint64 passedOver = 0; // octets of long lines the connection cut off
    bool inBody = false;
    // Set from the status reply in fetchPlanned(); fetchOne() leaves it false and does not look at
    // it.
    bool ok = false;
    // Complete only after the read has ended, when the caller has stored passedOver. topWasWhole()
    // compares the sum with the listed size.
    qint64 octets() const { return reader.octets() + passedOver; }
    void add(QByteArrayView line)
    {
        // The empty line that ends the header switches inBody on without being counted: "Subject:
        // x", "", "a", "b" gives a bodyLines of 2.
        if (inBody)
            ++bodyLines;
        else if (line.isEmpty())
            inBody = true;
        reader.addLine(line);
    }
};

namespace {
// One "n value" line of a listing into read, for numbers 1..highest.
template <typename T>
void takeListingLine(QByteArrayView l, qint64 highest, QHash<int, T>& read,
                     const std::function<bool(QByteArrayView, T&)>& parse)
{
    const qsizetype sp = l.indexOf(' ');
    // Skips lines without a blank and lines that start with one. "3 abc" has its blank at 1, which
    // gives number 3 and value "abc".
    if (sp <= 0)
        return;
    bool ok = false;
    const long long n = l.first(sp).toLongLong(&ok);
    // Numbers that cannot be asked for are read past, not kept.
    if (!ok || n < 1 || n > highest)
        return;
    // Uninitialised for a number type, so parse must set it before it returns true.
    T value;
    // A number listed twice keeps its later value. The cast loses nothing, since highest comes
    // from the 32-bit m_count.
    if (parse(l.sliced(sp + 1).trimmed(), value))
        read.insert(static_cast<int>(n), std::move(value));
}

bool uidValue(QByteArrayView id, QString& value)
{
    // An ID has at most 70 characters; one far longer is not an ID.
    if (id.isEmpty() || id.size() > 255)
        return false;
    // Latin-1 maps each byte to one character, so IDs that differ in any byte stay different.
    value = QString::fromLatin1(id);
    return true;
}

bool hasLineBreakOrNul(const QString& s)
{
    return s.contains(u'\r') || s.contains(u'\n') || s.contains(QChar(0));
}
} // namespace

const QString Pop3Client::NoLongerSecure = QStringLiteral("The server no longer offers a secure connection");

Pop3Client::Pop3Client()
{
    m_conn.setTimeoutMs(m_timeout * 1000);
}

Pop3Client::~Pop3Client() = default;

void Pop3Client::addCaCertificates(const QList<QSslCertificate>& certificates)
{
    // Certificates from several calls add up, and the connection is given the whole list each
    // time.
    m_extraCas += certificates;
    m_conn.setExtraCaCertificates(m_extraCas);
}

// The account's values are only stored here. logIn() reads host and port, so changing them does
// not move a session that is already open.
void Pop3Client::setHostName(const QString& host) { m_host = host; }
QString Pop3Client::hostName() const { return m_host; }
void Pop3Client::setPort(int32_t port) { m_port = port; }
int32_t Pop3Client::port() const { return m_port; }
void Pop3Client::setUserName(const QString& user) { m_user = user; }
QString Pop3Client::userName() const { return m_user; }
void Pop3Client::setPassword(const QString& password) { m_password = password; }

void Pop3Client::setTimeout(int16_t seconds)
{
    // 0 becomes 1 and 300 becomes 60. The product in milliseconds is computed as int, so 60000
    // does not overflow the 16-bit type.
    m_timeout = std::clamp<int16_t>(seconds, 1, 60);
    m_conn.setTimeoutMs(m_timeout * 1000);
}

int16_t Pop3Client::timeout() const { return m_timeout; }
int32_t Pop3Client::resultCode() const { return m_result; }
QString Pop3Client::lastError() const { return m_error; }
bool Pop3Client::isEncrypted() const { return m_conn.isEncrypted(); }

namespace {
// Letters and digits only, case folded: an echo of the password survives a
// server that upper-cases it or splits it with blanks or punctuation.
QString folded(const QString& text)
{
    // redacted() puts both the password and the error text through this: "Pa-ss 1" and "PASS1"
    // both become "pass1".
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            out += c.toCaseFolded();
    }
    return out;
}

// A header value as listed: a line's worth, not the 256 KiB a header may
// hold, so that what is kept per listed message stays small. With keepEnd the
// cut is in the middle: a sender's address comes last, and a display name
// padded past what is kept must not push it out of sight.
QString shownHeader(const QString& value, bool keepEnd = false)
{
    constexpr qsizetype longest = 2000;
    if (value.size() <= longest)
        return value;
    // With keepEnd, a value of 5000 characters keeps its first 1000 and last 1000 around the
    // ellipsis, 2001 in all; without it, the first 2000 and the ellipsis.
    qsizetype keep = keepEnd ? longest / 2 : longest;
    // The last kept character must not be the first half of a surrogate pair whose second half is
    // cut away.
    if (value.at(keep - 1).isHighSurrogate())
        --keep;
    qsizetype tail = keepEnd ? longest - keep : 0;
    // The same for the start of the tail: a low surrogate there has lost its first half. A tail of
    // 0 must skip the test, as the index would lie one past the end.
    if (tail > 0 && value.at(value.size() - tail).isLowSurrogate())
        --tail;
    QString shown;
    shown.reserve(keep + 1 + tail);
    shown.append(QStringView(value).first(keep));
    shown.append(QChar(0x2026));
    shown.append(QStringView(value).last(tail));
    return shown;
}

// Control characters of a server's text (a greeting of noise) as '?'.
QString printable(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'?';
    }
    return text;
}
} // namespace

QString Pop3Client::redacted(const QString& text) const
{
    // QString::replace() with an empty search text inserts the replacement around every character.
    if (m_password.isEmpty())
        return text;
    QString t = text;
    // Plain occurrences are masked first, so the rest of the text stays readable. The folded
    // comparison then finds only what this missed: with the password "ab-12", an echoed "AB 12"
    // passes here and is caught below.
    t.replace(m_password, QStringLiteral("********"), Qt::CaseInsensitive);
    const QString secret = folded(m_password);
    // Every text contains the empty one, so a password of punctuation alone, which folds to
    // nothing, would otherwise blank out each error.
    if (!secret.isEmpty() && folded(t).contains(secret)) {
        // Where the pieces are cannot be told; the server's words go, the
        // part before them (what failed) stays.
        const qsizetype colon = t.indexOf(QLatin1String(": "));
        // Relies on callers putting a quoted reply after the first ": " of their text. "Log-in
        // refused: AB 12" keeps "Log-in refused"; a new message with the server's words further
        // forward would show them.
        return (colon > 0 ? t.left(colon) : QStringLiteral("The server refused"))
               + QStringLiteral(" (the server's answer held the password and is not shown)");
    }
    return t;
}

// Sole writer of m_error, so that every error text passes through redacted(). BusyGuard sets
// m_result directly and leaves the text of the last failure standing.
void Pop3Client::setResult(Pop3Result code, const QString& error)
{
    m_result = code;
    // A success leaves the reason of the last failure for diagnostics.
    if (code != Pop3Ok)
        m_error = redacted(error);
}

// Forgets everything tied to one connection, since the same number may mean another message next
// time. m_result, m_error and m_secured are left to the caller.
void Pop3Client::resetSession()
{
    m_conn.close();
    m_loggedIn = false;
    m_capabilities.clear();
    m_capaAnswered = false;
    // -1 means not asked yet; 0 is a real answer, an empty mailbox.
    m_count = -1;
    // Unknown makes ensureUidls() ask the server. Unsupported and Have both count as answered and
    // are not asked again.
    m_uidlState = Listing::Unknown;
    m_uidls.clear();
    m_uidlLines = 0;
    m_sizeState = Listing::Unknown;
    m_sizes.clear();
    m_sizeLines = 0;
    m_headerIds.clear();
    m_topRefused = false;
    m_plan.clear();
    m_planIndex.clear();
    m_ahead.clear();
    m_listed.clear();
    m_retrieved = 0;
    m_parsed = 0;
    m_fetched = Fetched();
}

Pop3Result Pop3Client::lost(Pop3Result code)
{
    // After a broken dialogue nothing more can be asked on this connection.
    m_conn.close();
    // The count, the listings and the last message read are kept, so calls that need nothing new
    // can still answer from them; sessionUsable() refuses the rest.
    m_loggedIn = false;
    setResult(code, m_conn.errorText());
    return code;
}

// Sends one line and reads its status line; after a command with a multi-line answer the caller
// must read the body next. Pop3ServerError means -ERR: the session goes on and m_result is
// untouched, so the caller words the error. With any other failure the connection is already
// closed and the result set.
Pop3Result Pop3Client::command(const QByteArray& line, QByteArray* reply)
{
    Pop3Result r = m_conn.writeLine(line);
    if (r != Pop3Ok)
        return lost(r);
    QByteArray status;
    r = m_conn.readLine(status);
    if (r != Pop3Ok)
        return lost(r);
    if (status.startsWith("+OK")) {
        // "+OK 3 1200" hands back "3 1200".
        if (reply)
            *reply = status.mid(3).trimmed();
        return Pop3Ok;
    }
    if (status.startsWith("-ERR")) {
        if (reply)
            *reply = status.mid(4).trimmed();
        return Pop3ServerError;
    }
    // The answers can no longer be matched to the commands, so the connection is given up.
    m_conn.close();
    m_loggedIn = false;
    setResult(Pop3ProtocolError, QStringLiteral("Not a POP3 answer: \"%1\"").arg(printable(status.left(80))));
    return Pop3ProtocolError;
}

bool Pop3Client::hasCapability(QByteArrayView name) const
{
    for (const QByteArray& c : m_capabilities) {
        const qsizetype sp = c.indexOf(' ');
        // Only the first word counts, as a capability may carry arguments: "SASL PLAIN" matches
        // "SASL", but "UIDLX" does not match "UIDL".
        if (QByteArrayView(c).first(sp < 0 ? c.size() : sp).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

Pop3Result Pop3Client::readCapabilities()
{
    m_capabilities.clear();
    // Keeps "not answered" apart from "answered without it". While this is false, ensureUidls()
    // and topUsable() try a command instead of ruling it out.
    m_capaAnswered = false;
    const Pop3Result r = command("CAPA");
    if (r == Pop3ServerError)
        return Pop3Ok; // an RFC 1939 server without CAPA
    if (r != Pop3Ok)
        return r;
    const Pop3Result body = m_conn.readMultiLine(
        [this](QByteArrayView l) {
            // Lines past 200 are still read, only not kept; leaving them unread would make them
            // look like the answer to the next command.
            if (m_capabilities.size() < 200)
                m_capabilities.append(l.trimmed().toByteArray());
        },
        ReplyLimits::Capabilities);
    if (body != Pop3Ok)
        return lost(body);
    m_capaAnswered = true;
    return Pop3Ok;
}

QByteArray Pop3Client::apopCommand(const QByteArray& greeting) const
{
    // A greeting with a time stamp offers APOP (RFC 1939).
    static const QRegularExpression stamp(QStringLiteral("<[^<>\\s]+@[^<>\\s]+>"));
    // Latin-1 there and back gives the same bytes, which matters because the digest covers the
    // stamp exactly as sent, angle brackets included. An empty return tells the callers that APOP
    // is not on offer.
    const QRegularExpressionMatch m = stamp.match(QString::fromLatin1(greeting));
    if (!m.hasMatch())
        return {};
    const QByteArray digest =
        QCryptographicHash::hash(m.captured(0).toLatin1() + m_password.toUtf8(), QCryptographicHash::Md5).toHex();
    return "APOP " + m_user.toUtf8() + ' ' + digest;
}

Pop3Result Pop3Client::authenticate(const QByteArray& greeting)
{
    const QByteArray apop = apopCommand(greeting);
    if (!apop.isEmpty()) {
        QByteArray reply;
        const Pop3Result r = command(apop, &reply);
        if (r == Pop3Ok)
            return Pop3Ok;
        // Anything but a refusal means the connection has been closed already, so there is nothing
        // left to try USER and PASS on.
        if (r != Pop3ServerError)
            return r;
        // Refused APOP (not enabled, or no APOP secret): try USER/PASS.
    }
    return userPass();
}

Pop3Result Pop3Client::userPass()
{
    QByteArray reply;
    Pop3Result r = command("USER " + m_user.toUtf8(), &reply);
    // PASS goes out only after USER was accepted, and reply then holds the answer of whichever
    // command was refused last.
    if (r == Pop3Ok)
        r = command("PASS " + m_password.toUtf8(), &reply);
    if (r == Pop3ServerError) {
        setResult(Pop3AuthFailed, QStringLiteral("Log-in refused: %1").arg(QString::fromUtf8(reply)));
        return Pop3AuthFailed;
    }
    // Either success or a broken connection, whose error command() has already recorded.
    return r;
}

void Pop3Client::logIn()
{
    BusyGuard guard(*this);
    if (guard.refused())
        return;
    // Closes a connection still open from an earlier log-in, so each log-in starts from nothing.
    resetSession();
    m_secured = false;

    const ServerAddress address = ServerAddress::parse(m_host, static_cast<quint16>(m_port));
    // The cast above wraps, so the port itself is checked too: 65646 would become 110 and look
    // valid.
    if (!address.valid || m_port < 1 || m_port > 65535) {
        setResult(Pop3ConnectFailed, QStringLiteral("Not a server name: \"%1\"").arg(m_host));
        return;
    }
    // A line break would let the text smuggle in commands of its own.
    if (m_user.isEmpty() || hasLineBreakOrNul(m_user) || hasLineBreakOrNul(m_password)) {
        setResult(Pop3AuthFailed, QStringLiteral("The user name is empty, or it or the password holds a line break"));
        return;
    }

    Pop3Result r = m_conn.open(address.host, address.port, address.implicitTls());
    if (r != Pop3Ok) {
        setResult(r, m_conn.errorText());
        return;
    }
    QByteArray greeting;
    r = m_conn.readLine(greeting);
    if (r != Pop3Ok) {
        lost(r);
        return;
    }
    if (greeting.startsWith("-ERR")) {
        m_conn.close();
        setResult(Pop3ServerError,
                  QStringLiteral("The server refused the session: %1").arg(printable(greeting.mid(4, 200).trimmed())));
        return;
    }
    if (!greeting.startsWith("+OK")) {
        m_conn.close();
        setResult(Pop3ProtocolError, QStringLiteral("Not a POP3 server: it greeted with \"%1\"")
                                         .arg(printable(greeting.left(80))));
        return;
    }
    // A server that refuses CAPA gives an empty list and success here; STLS and PIPELINING then
    // count as not offered.
    if ((r = readCapabilities()) != Pop3Ok)
        return;
    // Has to stand before the first command that carries the user name or password. A connection
    // encrypted from its start passes this test and skips STLS below.
    if (m_requireTls && !m_conn.isEncrypted() && !hasCapability("STLS")) {
        m_conn.close();
        setResult(Pop3TlsFailed, NoLongerSecure + QStringLiteral(" (no STLS): the password was not sent"));
        return;
    }
    bool secured = false;
    // Encryption is taken whenever it is offered, whether or not m_requireTls asks for it.
    if (!m_conn.isEncrypted() && hasCapability("STLS")) {
        QByteArray reply;
        r = command("STLS", &reply);
        if (r == Pop3ServerError) {
            // Never go on in clear text once the server said it can do better.
            m_conn.close();
            setResult(Pop3TlsFailed,
                      QStringLiteral("The server offered STLS but refused it: %1").arg(QString::fromUtf8(reply)));
            return;
        }
        if (r != Pop3Ok)
            return;
        // After the +OK to STLS the next bytes on the line belong to the TLS handshake, so no
        // command may come between.
        r = m_conn.startTls();
        if (r != Pop3Ok) {
            setResult(r, m_conn.errorText());
            return;
        }
        // Tells both ways of logging in below that the capability list dates from before the
        // encryption and must be asked for again.
        secured = true;
    }
    if (pipelining()) {
        // What was said in clear text no longer counts (RFC 2595): the
        // capabilities are asked again, in the same round trip.
        r = logInPipelined(greeting, secured);
        if (r != Pop3Ok) {
            // logInPipelined() has set the result already; only the connection is left to close.
            m_conn.close();
            return;
        }
        m_loggedIn = true;
        m_secured = m_conn.isEncrypted();
        setResult(Pop3Ok);
        return;
    }
    if (secured && (r = readCapabilities()) != Pop3Ok)
        return;
    r = authenticate(greeting);
    if (r != Pop3Ok) {
        m_conn.close();
        return;
    }
    // Set once the server has accepted the log-in, because sessionUsable() goes by this flag;
    // command() itself works without it.
    m_loggedIn = true;
    m_secured = m_conn.isEncrypted();
    setResult(Pop3Ok);
}

bool Pop3Client::pipelining() const
{
    return hasCapability("PIPELINING");
}

// Writes all commands at once, then reads the replies in the same order, as POP3 answers in
// sequence. A refused command does not stop the loop: the replies behind it are on their way and
// must be read, or the next command would get one of them. Handlers run during the call, so
// whatever they capture has to live until it returns.
Pop3Result Pop3Client::sendBatch(const QList<Batched>& batch)
{
    QList<QByteArray> lines;
    lines.reserve(batch.size());
    for (const Batched& b : batch)
        lines.append(b.line);
    Pop3Result r = m_conn.writeLines(lines);
    if (r != Pop3Ok)
        return lost(r);
    for (qsizetype i = 0; i < batch.size(); ++i) {
        const Batched& b = batch.at(i);
        // Each reply has its own deadline, from the end of the one before.
        if (i > 0)
            m_conn.startReply();
        QByteArray status;
        r = m_conn.readLine(status);
        if (r != Pop3Ok)
            return lost(r);
        const bool ok = status.startsWith("+OK");
        if (!ok && !status.startsWith("-ERR")) {
            m_conn.close();
            m_loggedIn = false;
            setResult(Pop3ProtocolError,
                      QStringLiteral("Not a POP3 answer: %1").arg(QString::fromLatin1(status.left(80))));
            return Pop3ProtocolError;
        }
        // Runs before the body is read and before bound() is asked, so a handler can prepare both.
        // In the log-in batch the STAT handler stores m_count, which then sizes the UIDL listing.
        if (b.onStatus)
            b.onStatus(ok, status.mid(ok ? 3 : 4).trimmed());
        // An -ERR has no body; waiting for one would swallow the next command's reply.
        if (ok && b.multiLine) {
            r = m_conn.readMultiLine(
                [&b](QByteArrayView l) {
                    // Lines without a handler are read all the same, to get to the end of the
                    // body.
                    if (b.onLine)
                        b.onLine(l);
                },
                b.bound ? b.bound() : ReplyLimits::UnlistedMessage);
            if (r != Pop3Ok)
                return lost(r);
            if (b.onEnd)
                b.onEnd(m_conn.passedOver());
        }
    }
    return Pop3Ok;
}

// Sends the log-in, STAT and UIDL together, before it is known whether the log-in succeeds. The
// handlers of STAT and UIDL therefore check authOk, which the reply to the last log-in command has
// set by then.
Pop3Result Pop3Client::logInPipelined(const QByteArray& greeting, bool askCapabilities)
{
    QList<Batched> batch;
    // Asked for as the server said before the log-in; its fresh list comes in
    // the same round trip.
    const bool uidl = hasCapability("UIDL");
    if (askCapabilities) {
        // Must come after the UIDL capability was looked up above; on the emptied list the answer
        // would be no.
        m_capabilities.clear();
        m_capaAnswered = false;
        batch.append({"CAPA", true, [this](bool ok, const QByteArray&) { m_capaAnswered = ok; },
                      [this](QByteArrayView l) {
                          if (m_capabilities.size() < 200)
                              m_capabilities.append(l.trimmed().toByteArray());
                      },
                      [] { return ReplyLimits::Capabilities; }});
    }
    const QByteArray apopLine = apopCommand(greeting);
    const bool apop = !apopLine.isEmpty();
    bool authOk = false;
    QByteArray refusal;
    // refusal keeps the first refusal and doubles as the failure mark, so a wordless -ERR is
    // stored as "refused". A USER answered with a bare "-ERR" thus fails the log-in even if PASS
    // then gets "+OK".
    const auto authStep = [&](bool last) {
        return [&, last](bool ok, const QByteArray& reply) {
            if (!ok && refusal.isEmpty())
                refusal = reply.isEmpty() ? QByteArray("refused") : reply;
            if (last)
                authOk = ok && refusal.isEmpty();
        };
    };
    if (apop) {
        batch.append({apopLine, false, authStep(true), {}, {}});
    } else {
        batch.append({"USER " + m_user.toUtf8(), false, authStep(false), {}, {}});
        batch.append({"PASS " + m_password.toUtf8(), false, authStep(true), {}, {}});
    }
    batch.append({"STAT", false,
                  [&](bool ok, const QByteArray& reply) {
                      // Leaves m_count at -1, so that ensureCount() asks again later.
                      if (!authOk || !ok)
                          return;
                      bool read = false;
                      const qsizetype sp = reply.indexOf(' ');
                      const long long n = reply.left(sp < 0 ? reply.size() : sp).toLongLong(&read);
                      if (read && n >= 0)
                          m_count = static_cast<int32_t>(std::min<long long>(n, INT32_MAX));
                  },
                  {},
                  {}});
    // Collected here and moved to the members after the whole batch has arrived; a listing that
    // breaks off leaves m_uidlState at Unknown.
    QHash<int, QString> ids;
    qint64 idLines = 0;
    bool idsTaken = false;
    if (uidl) {
        batch.append({"UIDL", true,
                      [&](bool ok, const QByteArray&) {
                          // Refused before the log-in went through says nothing.
                          if (!authOk)
                              return;
                          if (!ok) {
                              m_uidlState = Listing::Unsupported;
                              return;
                          }
                          // Without a count there is no upper limit for the numbers. The lines are
                          // then read but not kept, and ensureUidls() asks again when needed.
                          idsTaken = m_count >= 0;
                      },
                      [&](QByteArrayView l) {
                          ++idLines;
                          if (idsTaken)
                              takeListingLine<QString>(
                                  l, std::min<qint64>(m_count, ReplyLimits::HighestNumber), ids, uidValue);
                      },
                      [this] { return ReplyLimits::listing(m_count); }});
    }
    const Pop3Result r = sendBatch(batch);
    if (r != Pop3Ok)
        return r;
    if (idsTaken) {
        m_uidls = std::move(ids);
        m_uidlLines = idLines;
        m_uidlState = Listing::Have;
    }
    if (authOk)
        return Pop3Ok;
    m_count = -1;
    // The whole batch has been read by now, so the dialogue is in step for single commands. STAT
    // and UIDL were answered before this log-in and left nothing behind; they are asked again on
    // demand.
    if (apop && userPass() == Pop3Ok)
        return Pop3Ok; // refused APOP (not enabled, or no APOP secret)
    if (apop)
        return static_cast<Pop3Result>(m_result);
    setResult(Pop3AuthFailed, QStringLiteral("Log-in refused: %1").arg(QString::fromUtf8(refusal)));
    return Pop3AuthFailed;
}

bool Pop3Client::sessionUsable()
{
    if (m_loggedIn && m_conn.isOpen())
        return true;
    // The connection can drop between calls; the flag is brought into line with it here.
    m_loggedIn = false;
    setResult(Pop3NotConnected, QStringLiteral("No open mailbox: log in first"));
    return false;
}

Pop3Result Pop3Client::ensureCount()
{
    if (m_count >= 0)
        return Pop3Ok;
    if (!sessionUsable())
        return Pop3NotConnected;
    QByteArray reply;
    const Pop3Result r = command("STAT", &reply);
    if (r == Pop3ServerError) {
        setResult(r, QStringLiteral("STAT refused: %1").arg(QString::fromUtf8(reply)));
        return r;
    }
    if (r != Pop3Ok)
        return r;
    bool ok = false;
    const qsizetype sp = reply.indexOf(' ');
    const long long n = reply.left(sp < 0 ? reply.size() : sp).toLongLong(&ok);
    // The session stays open and m_count stays -1, so the next call asks again.
    if (!ok || n < 0) {
        setResult(Pop3ProtocolError, QStringLiteral("Unreadable STAT answer"));
        return Pop3ProtocolError;
    }
    m_count = static_cast<int32_t>(std::min<long long>(n, INT32_MAX));
    return Pop3Ok;
}

// 0 stands for an empty mailbox and for a failure alike; resultCode() tells them apart.
int32_t Pop3Client::messageCount()
{
    BusyGuard guard(*this);
    if (guard.refused())
        return 0;
    const Pop3Result r = ensureCount();
    if (r != Pop3Ok)
        return 0;
    // STAT's count is only the server's claim: the walk goes by what the
    // listing holds (nothing is deleted, so it has a line for every message),
    // or a server claiming two billion messages keeps the walk going for ever.
    if (m_count > 0) {
        // UIDL comes first because messageId() needs it anyway. LIST is asked only where UIDL is
        // unsupported, and if both are, STAT's count has to do.
        Pop3Result listed = ensureUidls();
        if (listed == Pop3Ok && m_uidlState != Listing::Have)
            listed = ensureSizes();
        if (listed != Pop3Ok)
            return 0;
        setResult(Pop3Ok);
        // With a claim of 2000000000 and 12 lines listed, the answer is 12. Lines are counted, not
        // kept IDs, so an unreadable line does not hide the last message.
        if (m_uidlState == Listing::Have)
            return static_cast<int32_t>(std::min<qint64>(m_count, m_uidlLines));
        if (m_sizeState == Listing::Have)
            return static_cast<int32_t>(std::min<qint64>(m_count, m_sizeLines));
    }
    setResult(Pop3Ok);
    return m_count;
}

void Pop3Client::retrieveMessage(int16_t n)
{
    retrieveMessageNumber(n);
}

// Checks and notes the number; nothing is downloaded yet. Until parseMessage() is called, the
// field calls go on answering for the message parsed before.
void Pop3Client::retrieveMessageNumber(int32_t n)
{
    BusyGuard guard(*this);
    if (guard.refused())
        return;
    // Cleared first, so that a failure below leaves no message selected.
    m_retrieved = 0;
    if (ensureCount() != Pop3Ok)
        return;
    // ensureCount() answers from memory even after the connection is gone, so that is checked
    // separately.
    if (!sessionUsable())
        return;
    if (n < 1 || n > m_count) {
        setResult(Pop3NoSuchMessage, QStringLiteral("No message %1 (the mailbox has %2)").arg(n).arg(m_count));
        return;
    }
    m_retrieved = n;
    setResult(Pop3Ok);
}

void Pop3Client::parseMessage()
{
    BusyGuard guard(*this);
    if (guard.refused())
        return;
    if (m_retrieved == 0) {
        m_parsed = 0;
        setResult(Pop3NoSuchMessage, QStringLiteral("No message retrieved"));
        return;
    }
    m_parsed = m_retrieved;
    setResult(Pop3Ok);
}

int Pop3Client::parsedNumber()
{
    // 0 is not a POP3 message number and so can mean "none"; the result is already set when
    // callers get it.
    if (m_parsed == 0)
        setResult(Pop3NoSuchMessage, QStringLiteral("No message parsed"));
    return m_parsed;
}


// Reads the body that follows an accepted UIDL or LIST. The caller's values and line count are
// replaced only once the whole listing has come in.
template <typename T>
Pop3Result Pop3Client::readListing(QHash<int, T>& values, qint64& lines,
                                   const std::function<bool(QByteArrayView, T&)>& parse)
{
    const qint64 highest = std::min<qint64>(m_count, ReplyLimits::HighestNumber);
    QHash<int, T> read;
    qint64 seen = 0;
    const Pop3Result r = m_conn.readMultiLine(
        [&](QByteArrayView l) {
            // Counts unreadable and out-of-range lines too, as messageCount() and messageId()
            // measure the mailbox by the number of lines.
            ++seen;
            takeListingLine(l, highest, read, parse);
        },
        ReplyLimits::listing(m_count));
    if (r != Pop3Ok)
        return lost(r);
    values = std::move(read);
    lines = seen;
    return Pop3Ok;
}

// Success means the question is settled, not that there are IDs: callers must look at m_uidlState
// for Have or Unsupported.
Pop3Result Pop3Client::ensureUidls()
{
    if (m_uidlState != Listing::Unknown)
        return Pop3Ok;
    if (m_capaAnswered && !hasCapability("UIDL")) {
        m_uidlState = Listing::Unsupported;
        return Pop3Ok;
    }
    // readListing() needs the count to limit the numbers and the length of the answer.
    if (ensureCount() != Pop3Ok)
        return static_cast<Pop3Result>(m_result);
    Pop3Result r = command("UIDL");
    if (r == Pop3ServerError) {
        m_uidlState = Listing::Unsupported;
        return Pop3Ok;
    }
    if (r != Pop3Ok)
        return r;
    r = readListing<QString>(m_uidls, m_uidlLines, uidValue);
    if (r != Pop3Ok)
        return r;
    m_uidlState = Listing::Have;
    return Pop3Ok;
}

Pop3Result Pop3Client::ensureSizes()
{
    if (m_sizeState != Listing::Unknown)
        return Pop3Ok;
    if (ensureCount() != Pop3Ok)
        return static_cast<Pop3Result>(m_result);
    Pop3Result r = command("LIST");
    if (r == Pop3ServerError) {
        m_sizeState = Listing::Unsupported;
        return Pop3Ok;
    }
    if (r != Pop3Ok)
        return r;
    qint64 lines = 0;
    r = readListing<qint64>(m_sizes, lines, [](QByteArrayView text, qint64& value) {
        bool ok = false;
        value = text.toLongLong(&ok);
        // Negative sizes are turned away because listedSize() uses -1 for "unknown".
        return ok && value >= 0;
    });
    if (r != Pop3Ok)
        return r;
    m_sizeLines = lines;
    m_sizeState = Listing::Have;
    return Pop3Ok;
}

// Copies what is shown out of the download, so the reader can go. Header fields stay raw here and
// are decoded when asked for. partial says that octets covers only the top of the message.
Pop3Client::Fetched Pop3Client::fetchedFrom(int n, const Download& d, bool partial) const
{
    Fetched f;
    f.number = n;
    f.from = d.reader.header("From");
    f.subject = d.reader.header("Subject");
    f.date = d.reader.header("Date");
    f.messageIdHeader = d.reader.header("Message-ID");
    f.body = d.reader.bodyText();
    f.octets = d.octets();
    f.partial = partial;
    return f;
}

bool Pop3Client::topWasWhole(int n, const Download& d) const
{
    // Fewer lines than asked for: the body ended. A server that sends fewer
    // octets than it listed cut the message short all the same.
    const qint64 listed = listedSize(n);
    // A listed size of 5000 with 4200 octets received is not whole, however few lines came. With
    // no listed size the line count decides alone, and a body of exactly TopLines lines counts as
    // unfinished.
    return d.bodyLines < TopLines && (listed < 0 || d.octets() >= listed);
}

bool Pop3Client::topUsable() const
{
    return !m_topRefused && (!m_capaAnswered || hasCapability("TOP"));
}

qint64 Pop3Client::listedSize(int n) const
{
    // Sizes asked for singly by fetchPlanned() come first, then the full listing; -1 if neither
    // has the number.
    if (const auto it = m_listed.constFind(n); it != m_listed.cend())
        return *it;
    if (m_sizeState == Listing::Have)
        return m_sizes.value(n, -1);
    return -1;
}

// Chooses RETR over TOP for small messages and for those of unknown size. It may send LIST itself,
// so no reply may be outstanding when it is called; fetchPlanned() calls it while it builds a
// batch, before sending.
bool Pop3Client::wantsWhole(int n)
{
    if (!topUsable())
        return true;
    if (listedSize(n) < 0 && m_sizeState == Listing::Unknown && ensureSizes() != Pop3Ok)
        return true; // the download fails the same way and reports it
    const qint64 size = listedSize(n);
    return size < 0 || size <= WholeBelow;
}

Pop3Result Pop3Client::fetchOne(int n)
{
    // Negative only if asking for the sizes failed, in which case the result is already set.
    const qint64 bound = messageBound(n);
    if (bound < 0)
        return static_cast<Pop3Result>(m_result);
    QByteArray reply;
    Pop3Result r = Pop3Ok;
    if (!wantsWhole(n)) {
        if (!m_conn.isOpen())
            return lost(Pop3ConnectionLost);
        r = command("TOP " + QByteArray::number(n) + ' ' + QByteArray::number(TopLines), &reply);
        if (r == Pop3Ok) {
            Download d;
            r = m_conn.readMultiLine([&d](QByteArrayView l) { d.add(l); }, bound);
            d.passedOver = m_conn.passedOver();
            if (r != Pop3Ok) {
                lost(r);
                // lost() has recorded the bare connection error; this replaces it with one that
                // names the message.
                setResult(r, QStringLiteral("Message %1 broke off: %2").arg(n).arg(m_conn.errorText()));
                return r;
            }
            const bool whole = topWasWhole(n, d);
            // The top suffices if it turned out to be the whole message, or if the text part shown
            // is already complete and only later parts are missing.
            if (whole || d.reader.textSettled()) {
                m_fetched = fetchedFrom(n, d, !whole);
                return Pop3Ok;
            }
            // The text goes on past the lines asked: the whole message.
        } else if (r == Pop3ServerError) {
            // Remembered for the session, so later messages go straight to RETR, as this one does
            // below.
            m_topRefused = true;
        } else {
            return r;
        }
    }
    r = command("RETR " + QByteArray::number(n), &reply);
    if (r == Pop3ServerError) {
        setResult(r, QStringLiteral("Message %1 refused: %2").arg(n).arg(QString::fromUtf8(reply)));
        return r;
    }
    if (r != Pop3Ok)
        return r;
    Download d;
    r = m_conn.readMultiLine([&d](QByteArrayView l) { d.add(l); }, bound);
    d.passedOver = m_conn.passedOver();
    if (r != Pop3Ok) {
        lost(r);
        setResult(r, QStringLiteral("Message %1 broke off: %2").arg(n).arg(m_conn.errorText()));
        return r;
    }
    m_fetched = fetchedFrom(n, d, false);
    return Pop3Ok;
}

// Only notes the order in which messages will be wanted. The first field asked of a planned
// message makes ensureFetched() load a batch from that place on.
void Pop3Client::prefetch(const QList<int32_t>& numbers)
{
    BusyGuard guard(*this);
    if (guard.refused())
        return;
    m_plan.clear();
    m_planIndex.clear();
    m_ahead.clear();
    // Without pipelining each message costs its round trip anyway.
    if (!m_loggedIn || !pipelining() || ensureCount() != Pop3Ok) {
        // A plan only saves time, so failing to make one is no error: the messages are then
        // fetched one by one.
        setResult(Pop3Ok);
        return;
    }
    for (const int32_t n : numbers) {
        // Drops numbers outside the mailbox and repeats: 3, 3, 9 in a mailbox of 5 leaves a plan
        // of just 3.
        if (n >= 1 && n <= m_count && !m_planIndex.contains(n)) {
            // The size before the append is the position the number is about to get.
            m_planIndex.insert(n, m_plan.size());
            m_plan.append(n);
        }
    }
    setResult(Pop3Ok);
}

Pop3Result Pop3Client::fetchPlanned(qsizetype from)
{
    // What an earlier batch left unread is dropped: memory holds one batch.
    m_ahead.clear();
    QList<int> numbers;
    for (qsizetype i = from; i < m_plan.size() && numbers.size() < BatchSize; ++i)
        numbers.append(m_plan.at(i));

    // The sizes first: they decide between the whole message and its top.
    if (topUsable() && m_sizeState == Listing::Unknown) {
        // Many messages: the one listing is smaller than asking each.
        if ((m_plan.size() - from) * 3 >= m_count) {
            // With 50 planned and from at 20, 30 are left and 30 * 3 = 90: a mailbox of up to 90
            // messages is listed in full, a larger one is asked message by message.
            if (ensureSizes() != Pop3Ok)
                return static_cast<Pop3Result>(m_result);
        } else {
            QList<Batched> sizes;
            for (const int n : numbers) {
                if (m_listed.contains(n))
                    continue;
                sizes.append({"LIST " + QByteArray::number(n), false,
                              [this, n](bool ok, const QByteArray& reply) {
                                  const QList<QByteArray> parts = reply.split(' ');
                                  bool read = false;
                                  const qint64 size = parts.value(1).toLongLong(&read);
                                  // "3 1200" stores 1200 for message 3. A refusal, a missing size
                                  // or another message's number stores nothing, and wantsWhole()
                                  // then falls back to the full listing.
                                  if (ok && read && size >= 0 && parts.value(0).toLongLong() == n)
                                      m_listed.insert(n, size);
                              },
                              {},
                              {}});
            }
            if (!sizes.isEmpty()) {
                const Pop3Result r = sendBatch(sizes);
                if (r != Pop3Ok)
                    return r;
            }
        }
    }

    // The handlers hold plain pointers to the downloads. Growing the vector moves the unique_ptrs,
    // not the downloads, so those pointers stay valid.
    std::vector<std::unique_ptr<Download>> downloads;
    const auto ask = [&](const QList<int>& which, bool whole, QList<int>* again) {
        QList<Batched> batch;
        downloads.clear();
        for (const int n : which) {
            // With whole set, top is false, so the status handler does not touch again, which is
            // null on the second round.
            const bool top = !whole && !wantsWhole(n);
            downloads.push_back(std::make_unique<Download>());
            Download* d = downloads.back().get();
            batch.append({top ? "TOP " + QByteArray::number(n) + ' ' + QByteArray::number(TopLines)
                              : "RETR " + QByteArray::number(n),
                          true,
                          [this, d, n, top, again](bool ok, const QByteArray&) {
                              d->ok = ok;
                              if (!ok && top) {
                                  m_topRefused = true;
                                  again->append(n);
                              }
                          },
                          [d](QByteArrayView l) { d->add(l); },
                          [this, n] { return ReplyLimits::message(listedSize(n)); },
                          [d](qint64 passedOver) { d->passedOver = passedOver; }});
        }
        const Pop3Result r = sendBatch(batch);
        if (r != Pop3Ok)
            return r;
        for (qsizetype i = 0; i < which.size(); ++i) {
            const Download& d = *downloads.at(i);
            if (!d.ok)
                continue; // a refused one is asked alone, which reports it
            // batch and downloads were filled in the order of which, so one index fits all three.
            const bool asTop = batch.at(i).line.startsWith("TOP");
            const bool fullyRead = !asTop || topWasWhole(which.at(i), d);
            if (fullyRead || d.reader.textSettled())
                m_ahead.insert(which.at(i), fetchedFrom(which.at(i), d, !fullyRead));
            else if (again)
                again->append(which.at(i)); // the text goes on: the whole message
        }
        return Pop3Ok;
    };
    QList<int> again;
    Pop3Result r = ask(numbers, false, &again);
    // The second round fetches in full the messages whose TOP was refused or whose text ran on
    // past it.
    if (r == Pop3Ok && !again.isEmpty())
        r = ask(again, true, nullptr);
    return r;
}

qint64 Pop3Client::messageBound(int n)
{
    // A server that refuses LIST is no failure here: the size is then passed on as -1.
    if (ensureSizes() != Pop3Ok)
        return -1;
    return ReplyLimits::message(listedSize(n));
}

// Makes m_fetched hold message n, taking the cheapest source first: the message already held, one
// read ahead, a new batch from the plan, and last a download of its own.
Pop3Result Pop3Client::ensureFetched(int n)
{
    if (m_fetched.number == n)
        return Pop3Ok;
    // Emptied before anything can fail, so no field of the previous message is taken for this
    // one's.
    m_fetched = Fetched();
    if (!sessionUsable())
        return Pop3NotConnected;
    if (!m_ahead.contains(n)) {
        if (const auto it = m_planIndex.constFind(n); it != m_planIndex.cend()) {
            // The batch starts at n's place in the plan. Going back to an earlier message loads a
            // batch again from there and drops what was read ahead, so the plan pays off when read
            // in order.
            const Pop3Result r = fetchPlanned(*it);
            if (r != Pop3Ok)
                return r;
        }
    }
    // Looked up again after the batch: a message refused there is missing, and fetchOne() asks
    // once more and reports the reason.
    if (const auto it = m_ahead.find(n); it != m_ahead.end()) {
        m_fetched = std::move(*it);
        m_ahead.erase(it);
        return Pop3Ok;
    }
    return fetchOne(n);
}

// Stands in for the unique ID when the listing gives none. Success with an empty id means the
// message has no such header field.
Pop3Result Pop3Client::headerMessageId(int n, QString& id)
{
    if (const auto it = m_headerIds.constFind(n); it != m_headerIds.cend()) {
        id = *it;
        return Pop3Ok;
    }
    if (m_fetched.number == n) {
        id = QString::fromLatin1(m_fetched.messageIdHeader);
        return Pop3Ok;
    }
    if (!sessionUsable())
        return Pop3NotConnected;
    if (!m_topRefused) {
        // The header alone, not the message.
        const qint64 bound = messageBound(n);
        if (bound < 0)
            return static_cast<Pop3Result>(m_result);
        QByteArray reply;
        // Zero body lines: the header and the empty line after it.
        Pop3Result r = command("TOP " + QByteArray::number(n) + " 0", &reply);
        if (r == Pop3Ok) {
            MimeMessageReader reader;
            r = m_conn.readMultiLine([&reader](QByteArrayView l) { reader.addLine(l); }, bound);
            if (r != Pop3Ok)
                return lost(r);
            id = QString::fromLatin1(reader.header("Message-ID"));
            // An empty ID is remembered as well, so the header is not asked for twice.
            m_headerIds.insert(n, id);
            return Pop3Ok;
        }
        if (r != Pop3ServerError)
            return r;
        m_topRefused = true;
    }
    const Pop3Result r = ensureFetched(n);
    if (r != Pop3Ok)
        return r;
    id = QString::fromLatin1(m_fetched.messageIdHeader);
    return Pop3Ok;
}

QString Pop3Client::messageId()
{
    BusyGuard guard(*this);
    if (guard.refused())
        return {};
    const int n = parsedNumber();
    if (n == 0)
        return {};
    if (ensureUidls() != Pop3Ok)
        return {};
    if (m_uidlState == Listing::Have) {
        // A message whose line could not be read has no entry, and falls through to its header
        // field.
        if (const auto it = m_uidls.constFind(n); it != m_uidls.cend()) {
            setResult(Pop3Ok);
            return *it;
        }
        // We never delete, so the listing has a line for every message: a
        // number past its lines is past the mailbox's end, whatever STAT said.
        if (n > m_uidlLines) {
            setResult(Pop3NoSuchMessage,
                      QStringLiteral("Message %1 is not in the server's listing of %2").arg(n).arg(m_uidlLines));
            return {};
        }
    }
    QString id;
    if (headerMessageId(n, id) != Pop3Ok)
        return {};
    setResult(Pop3Ok);
    return id;
}

QString Pop3Client::fetchedValue(QByteArray Fetched::*field, bool keepEnd)
{
    BusyGuard guard(*this);
    if (guard.refused())
        return {};
    const int n = parsedNumber();
    if (n == 0 || ensureFetched(n) != Pop3Ok)
        return {};
    setResult(Pop3Ok);
    // The order matters: decoding can bring out line breaks and control characters that the raw
    // field did not show, so cleaning comes after it, and the cut applies to the text as
    // displayed.
    return shownHeader(OneLineText::clean(EncodedWords::decode(m_fetched.*field)), keepEnd);
}

QString Pop3Client::sender() { return fetchedValue(&Fetched::from, true); }
QString Pop3Client::subject() { return fetchedValue(&Fetched::subject); }

QString Pop3Client::date()
{
    BusyGuard guard(*this);
    if (guard.refused())
        return {};
    const int n = parsedNumber();
    if (n == 0 || ensureFetched(n) != Pop3Ok)
        return {};
    setResult(Pop3Ok);
    return shownHeader(OneLineText::clean(MailDate::display(m_fetched.date)));
}

QString Pop3Client::body()
{
    BusyGuard guard(*this);
    if (guard.refused())
        return {};
    const int n = parsedNumber();
    if (n == 0 || ensureFetched(n) != Pop3Ok)
        return {};
    setResult(Pop3Ok);
    return m_fetched.body;
}

int64_t Pop3Client::size()
{
    BusyGuard guard(*this);
    if (guard.refused())
        return 0;
    const int n = parsedNumber();
    if (n == 0)
        return 0;
    // The server's listed size when known; a whole download counts the same.
    if (const qint64 listed = listedSize(n); listed >= 0) {
        setResult(Pop3Ok);
        return listed;
    }
    // The octets of a partial message cover its top only and would understate the size.
    if (m_fetched.number == n && !m_fetched.partial) {
        setResult(Pop3Ok);
        return m_fetched.octets;
    }
    if (ensureSizes() != Pop3Ok)
        return 0;
    if (const qint64 listed = listedSize(n); listed >= 0) {
        setResult(Pop3Ok);
        return listed;
    }
    // Reached when LIST is unsupported or lacks this message. An unknown size makes wantsWhole()
    // choose RETR, so the octets returned are those of a whole download.
    if (ensureFetched(n) != Pop3Ok)
        return 0;
    setResult(Pop3Ok);
    return m_fetched.octets;
}

void Pop3Client::quit()
{
    BusyGuard guard(*this);
    if (guard.refused())
        return;
    if (!m_conn.isOpen()) {
        resetSession();
        setResult(Pop3NotConnected, QStringLiteral("No open mailbox"));
        return;
    }
    // Nothing was deleted, so the answer to QUIT changes nothing: a server
    // that takes commands without waiting gets it and the connection closes
    // behind it (the line is out before the socket goes), a round trip less.
    Pop3Result r = Pop3Ok;
    if (m_loggedIn && pipelining())
        r = m_conn.writeLine("QUIT");
    else if (m_loggedIn)
        r = command("QUIT");
    // Closes the connection but leaves m_result alone, so an error that command() recorded for
    // QUIT survives.
    resetSession();
    if (r == Pop3Ok || r == Pop3ServerError)
        setResult(Pop3Ok);
}

} // namespace nb
