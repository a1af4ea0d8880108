#include "platform/pop3/Pop3Client.h"

#include "platform/pop3/EncodedWords.h"
#include "platform/pop3/MailDate.h"
#include "platform/pop3/MimeMessageReader.h"
#include "platform/pop3/ReplyLimits.h"
#include "platform/pop3/ServerAddress.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace nb {

// A call made while another one waits for the network (from the event loop
// that wait runs) would garble the dialogue; it fails with Pop3Busy instead.
class Pop3Client::BusyGuard
{
public:
    explicit BusyGuard(Pop3Client& c) : m_client(c), m_entered(!c.m_busy)
    {
        if (m_entered)
            c.m_busy = true;
        else
            c.m_result = Pop3Busy; // the waiting call sets its own result later
    }
    ~BusyGuard()
    {
        if (m_entered)
            m_client.m_busy = false;
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
    bool refused() const { return !m_entered; }

private:
    Pop3Client& m_client;
    bool m_entered;
};

namespace {
bool hasLineBreakOrNul(const QString& s)
{
    return s.contains(u'\r') || s.contains(u'\n') || s.contains(QChar(0));
}
} // namespace

Pop3Client::Pop3Client()
{
    m_conn.setTimeoutMs(m_timeout * 1000);
}

Pop3Client::~Pop3Client() = default;

void Pop3Client::addCaCertificates(const QList<QSslCertificate>& certificates)
{
    m_extraCas += certificates;
    m_conn.setExtraCaCertificates(m_extraCas);
}

void Pop3Client::setHostName(const QString& host) { m_host = host; }
QString Pop3Client::hostName() const { return m_host; }
void Pop3Client::setPort(int32_t port) { m_port = port; }
int32_t Pop3Client::port() const { return m_port; }
void Pop3Client::setUserName(const QString& user) { m_user = user; }
QString Pop3Client::userName() const { return m_user; }
void Pop3Client::setPassword(const QString& password) { m_password = password; }

void Pop3Client::setTimeout(int16_t seconds)
{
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
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            out += c.toCaseFolded();
    }
    return out;
}

// A header value as listed: a line's worth, not the 256 KiB a header may
// hold, so that what is kept per listed message stays small.
QString shownHeader(QString value)
{
    constexpr qsizetype longest = 2000;
    if (value.size() <= longest)
        return value;
    qsizetype keep = longest;
    if (value.at(keep - 1).isHighSurrogate())
        --keep;
    value.truncate(keep);
    return value + QChar(0x2026);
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
    if (m_password.isEmpty())
        return text;
    QString t = text;
    t.replace(m_password, QStringLiteral("********"), Qt::CaseInsensitive);
    const QString secret = folded(m_password);
    if (!secret.isEmpty() && folded(t).contains(secret)) {
        // Where the pieces are cannot be told; the server's words go, the
        // part before them (what failed) stays.
        const qsizetype colon = t.indexOf(QLatin1String(": "));
        return (colon > 0 ? t.left(colon) : QStringLiteral("The server refused"))
               + QStringLiteral(" (the server's answer held the password and is not shown)");
    }
    return t;
}

void Pop3Client::setResult(Pop3Result code, const QString& error)
{
    m_result = code;
    // A success leaves the reason of the last failure for diagnostics.
    if (code != Pop3Ok)
        m_error = redacted(error);
}

void Pop3Client::resetSession()
{
    m_conn.close();
    m_loggedIn = false;
    m_capabilities.clear();
    m_capaAnswered = false;
    m_count = -1;
    m_uidlState = Listing::Unknown;
    m_uidls.clear();
    m_uidlLines = 0;
    m_sizeState = Listing::Unknown;
    m_sizes.clear();
    m_headerIds.clear();
    m_topRefused = false;
    m_retrieved = 0;
    m_parsed = 0;
    m_fetched = Fetched();
}

Pop3Result Pop3Client::lost(Pop3Result code)
{
    // After a broken dialogue nothing more can be asked on this connection.
    m_conn.close();
    m_loggedIn = false;
    setResult(code, m_conn.errorText());
    return code;
}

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
        if (reply)
            *reply = status.mid(3).trimmed();
        return Pop3Ok;
    }
    if (status.startsWith("-ERR")) {
        if (reply)
            *reply = status.mid(4).trimmed();
        return Pop3ServerError;
    }
    m_conn.close();
    m_loggedIn = false;
    setResult(Pop3ProtocolError, QStringLiteral("Not a POP3 answer: \"%1\"").arg(printable(status.left(80))));
    return Pop3ProtocolError;
}

bool Pop3Client::hasCapability(QByteArrayView name) const
{
    for (const QByteArray& c : m_capabilities) {
        const qsizetype sp = c.indexOf(' ');
        if (QByteArrayView(c).first(sp < 0 ? c.size() : sp).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

Pop3Result Pop3Client::readCapabilities()
{
    m_capabilities.clear();
    m_capaAnswered = false;
    const Pop3Result r = command("CAPA");
    if (r == Pop3ServerError)
        return Pop3Ok; // an RFC 1939 server without CAPA
    if (r != Pop3Ok)
        return r;
    const Pop3Result body = m_conn.readMultiLine(
        [this](QByteArrayView l) {
            if (m_capabilities.size() < 200)
                m_capabilities.append(l.trimmed().toByteArray());
        },
        ReplyLimits::Capabilities);
    if (body != Pop3Ok)
        return lost(body);
    m_capaAnswered = true;
    return Pop3Ok;
}

Pop3Result Pop3Client::authenticate(const QByteArray& greeting)
{
    const QByteArray user = m_user.toUtf8();
    const QByteArray password = m_password.toUtf8();
    static const QRegularExpression stamp(QStringLiteral("<[^<>\\s]+@[^<>\\s]+>"));
    const QRegularExpressionMatch m = stamp.match(QString::fromLatin1(greeting));
    QByteArray reply;
    if (m.hasMatch()) {
        const QByteArray digest =
            QCryptographicHash::hash(m.captured(0).toLatin1() + password, QCryptographicHash::Md5).toHex();
        const Pop3Result r = command("APOP " + user + ' ' + digest, &reply);
        if (r == Pop3Ok)
            return Pop3Ok;
        if (r != Pop3ServerError)
            return r;
        // Refused APOP (not enabled, or no APOP secret): try USER/PASS.
    }
    Pop3Result r = command("USER " + user, &reply);
    if (r == Pop3Ok)
        r = command("PASS " + password, &reply);
    if (r == Pop3ServerError) {
        setResult(Pop3AuthFailed, QStringLiteral("Log-in refused: %1").arg(QString::fromUtf8(reply)));
        return Pop3AuthFailed;
    }
    return r;
}

void Pop3Client::logIn()
{
    BusyGuard guard(*this);
    if (guard.refused())
        return;
    resetSession();

    const ServerAddress address = ServerAddress::parse(m_host, static_cast<quint16>(m_port));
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
    if ((r = readCapabilities()) != Pop3Ok)
        return;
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
        r = m_conn.startTls();
        if (r != Pop3Ok) {
            setResult(r, m_conn.errorText());
            return;
        }
        // What was said in clear text no longer counts (RFC 2595).
        if ((r = readCapabilities()) != Pop3Ok)
            return;
    }
    r = authenticate(greeting);
    if (r != Pop3Ok) {
        m_conn.close();
        return;
    }
    m_loggedIn = true;
    setResult(Pop3Ok);
}

bool Pop3Client::sessionUsable()
{
    if (m_loggedIn && m_conn.isOpen())
        return true;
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
    if (!ok || n < 0) {
        setResult(Pop3ProtocolError, QStringLiteral("Unreadable STAT answer"));
        return Pop3ProtocolError;
    }
    m_count = static_cast<int32_t>(std::min<long long>(n, INT32_MAX));
    return Pop3Ok;
}

int32_t Pop3Client::messageCount()
{
    BusyGuard guard(*this);
    if (guard.refused())
        return 0;
    const Pop3Result r = ensureCount();
    if (r != Pop3Ok)
        return 0;
    setResult(Pop3Ok);
    return m_count;
}

void Pop3Client::retrieveMessage(int16_t n)
{
    BusyGuard guard(*this);
    if (guard.refused())
        return;
    m_retrieved = 0;
    if (ensureCount() != Pop3Ok)
        return;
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
    if (m_parsed == 0)
        setResult(Pop3NoSuchMessage, QStringLiteral("No message parsed"));
    return m_parsed;
}

template <typename T>
Pop3Result Pop3Client::readListing(QHash<int, T>& values, qint64& lines,
                                   const std::function<bool(QByteArrayView, T&)>& parse)
{
    const qint64 highest = std::min<qint64>(m_count, ReplyLimits::HighestNumber);
    QHash<int, T> read;
    qint64 seen = 0;
    const Pop3Result r = m_conn.readMultiLine(
        [&](QByteArrayView l) {
            ++seen;
            const qsizetype sp = l.indexOf(' ');
            if (sp <= 0)
                return;
            bool ok = false;
            const long long n = l.first(sp).toLongLong(&ok);
            // Numbers that cannot be asked for are read past, not kept.
            if (!ok || n < 1 || n > highest)
                return;
            T value;
            if (parse(l.sliced(sp + 1).trimmed(), value))
                read.insert(static_cast<int>(n), std::move(value));
        },
        ReplyLimits::listing(m_count));
    if (r != Pop3Ok)
        return lost(r);
    values = std::move(read);
    lines = seen;
    return Pop3Ok;
}

Pop3Result Pop3Client::ensureUidls()
{
    if (m_uidlState != Listing::Unknown)
        return Pop3Ok;
    if (m_capaAnswered && !hasCapability("UIDL")) {
        m_uidlState = Listing::Unsupported;
        return Pop3Ok;
    }
    if (ensureCount() != Pop3Ok)
        return static_cast<Pop3Result>(m_result);
    Pop3Result r = command("UIDL");
    if (r == Pop3ServerError) {
        m_uidlState = Listing::Unsupported;
        return Pop3Ok;
    }
    if (r != Pop3Ok)
        return r;
    r = readListing<QString>(m_uidls, m_uidlLines, [](QByteArrayView id, QString& value) {
        // An ID has at most 70 characters; one far longer is not an ID.
        if (id.isEmpty() || id.size() > 255)
            return false;
        value = QString::fromLatin1(id);
        return true;
    });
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
        return ok && value >= 0;
    });
    if (r != Pop3Ok)
        return r;
    m_sizeState = Listing::Have;
    return Pop3Ok;
}

qint64 Pop3Client::messageBound(int n)
{
    if (ensureSizes() != Pop3Ok)
        return -1;
    return ReplyLimits::message(m_sizes.value(n, -1));
}

Pop3Result Pop3Client::ensureFetched(int n)
{
    if (m_fetched.number == n)
        return Pop3Ok;
    m_fetched = Fetched();
    if (!sessionUsable())
        return Pop3NotConnected;
    const qint64 bound = messageBound(n);
    if (bound < 0)
        return static_cast<Pop3Result>(m_result);
    QByteArray reply;
    Pop3Result r = command("RETR " + QByteArray::number(n), &reply);
    if (r == Pop3ServerError) {
        setResult(r, QStringLiteral("Message %1 refused: %2").arg(n).arg(QString::fromUtf8(reply)));
        return r;
    }
    if (r != Pop3Ok)
        return r;
    MimeMessageReader reader;
    r = m_conn.readMultiLine([&reader](QByteArrayView l) { reader.addLine(l); }, bound);
    if (r != Pop3Ok) {
        lost(r);
        setResult(r, QStringLiteral("Message %1 broke off: %2").arg(n).arg(m_conn.errorText()));
        return r;
    }
    m_fetched.number = n;
    m_fetched.from = reader.header("From");
    m_fetched.subject = reader.header("Subject");
    m_fetched.date = reader.header("Date");
    m_fetched.messageIdHeader = reader.header("Message-ID");
    m_fetched.body = reader.bodyText();
    m_fetched.octets = reader.octets();
    return Pop3Ok;
}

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
        Pop3Result r = command("TOP " + QByteArray::number(n) + " 0", &reply);
        if (r == Pop3Ok) {
            MimeMessageReader reader;
            r = m_conn.readMultiLine([&reader](QByteArrayView l) { reader.addLine(l); }, bound);
            if (r != Pop3Ok)
                return lost(r);
            id = QString::fromLatin1(reader.header("Message-ID"));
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

QString Pop3Client::fetchedValue(QByteArray Fetched::*field)
{
    BusyGuard guard(*this);
    if (guard.refused())
        return {};
    const int n = parsedNumber();
    if (n == 0 || ensureFetched(n) != Pop3Ok)
        return {};
    setResult(Pop3Ok);
    return shownHeader(EncodedWords::decode(m_fetched.*field));
}

QString Pop3Client::sender() { return fetchedValue(&Fetched::from); }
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
    return shownHeader(MailDate::display(m_fetched.date));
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
    if (m_fetched.number == n) {
        setResult(Pop3Ok);
        return m_fetched.octets;
    }
    if (ensureSizes() != Pop3Ok)
        return 0;
    if (const auto it = m_sizes.constFind(n); it != m_sizes.cend()) {
        setResult(Pop3Ok);
        return *it;
    }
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
    const Pop3Result r = m_loggedIn ? command("QUIT") : Pop3Ok;
    resetSession();
    if (r == Pop3Ok || r == Pop3ServerError)
        setResult(Pop3Ok);
}

} // namespace nb
