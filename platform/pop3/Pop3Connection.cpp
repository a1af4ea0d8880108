/*
 * Drives one QSslSocket as a blocking line reader while the event loop keeps turning. open() and
 * startTls() set up the link, writeLine() or writeLines() send commands and restart the reply
 * clock, and readLine() or readMultiLine() take the answer. Both readers go through nextLine(),
 * which tries bufferedLine() on the bytes already held and otherwise sleeps in waitUntil(), where
 * pull() moves socket data into the shared buffer. A read that fails for time-out, loss or size
 * closes the connection, because the rest of the answer could no longer be matched to a command.
 */
#include "platform/pop3/Pop3Connection.h"

#include "platform/pop3/ReplyLimits.h"

#include <QEventLoop>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

namespace nb {

namespace {
// Bounds what the socket holds in memory while a large message streams in.
constexpr qint64 SocketBufferSize = 256 * 1024;

// Reading the system's CA store takes a good part of a second; once per
// process is enough.
const QList<QSslCertificate>& systemCas()
{
    // Filled on the first call and kept until the process ends, so later changes to the system's
    // store are not seen.
    static const QList<QSslCertificate> cas = QSslConfiguration::systemCaCertificates();
    return cas;
}
} // namespace

// Constructor and destructor are defined here because the header only forward-declares QSslSocket,
// and unique_ptr needs the full type to delete it.
Pop3Connection::Pop3Connection() = default;

Pop3Connection::~Pop3Connection()
{
    close();
}

// Keeps the text for errorText() and hands the code back, so a caller can return both in one
// statement. close() leaves the text alone, so the two may run in either order.
Pop3Result Pop3Connection::fail(Pop3Result code, const QString& text)
{
    m_error = text;
    return code;
}

bool Pop3Connection::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool Pop3Connection::isEncrypted() const
{
    return m_socket && m_socket->isEncrypted();
}

void Pop3Connection::close()
{
    if (m_socket) {
        // Handlers go first, so that the signals abort() raises do not reach lambdas that write to
        // this object.
        m_socket->disconnect();
        m_socket->abort();
        m_socket.reset();
    }
    m_buffer.clear();
    m_pos = 0;
    m_scanned = 0;
    m_skipping = false;
}

Pop3Result Pop3Connection::open(const QString& host, quint16 port, bool implicitTls)
{
    close();
    m_error.clear();
    m_sslErrors.clear();
    m_host = host;
    m_socket = std::make_unique<QSslSocket>();
    m_socket->setReadBufferSize(SocketBufferSize);
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // Without extra CAs Qt looks the system's CAs up as it needs them; adding
    // any turns that off, so the system's list is then given in full.
    if (!m_extraCas.isEmpty())
        conf.setCaCertificates(systemCas() + m_extraCas);
    m_socket->setSslConfiguration(conf);
    // The handler only records the reasons. It never tells the socket to ignore them, so a
    // certificate that fails the check still ends the handshake.
    QObject::connect(m_socket.get(), &QSslSocket::sslErrors, [this](const QList<QSslError>& errors) {
        QStringList texts;
        for (const QSslError& e : errors)
            texts << e.errorString();
        m_sslErrors = texts.join(QStringLiteral("; "));
    });

    QSslSocket* s = m_socket.get();
    startReply();
    // Commands are small and each waits for its answer.
    s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Whether the TCP connection stood: a failure after it is one of TLS (a
    // server in clear text on the TLS port drops the handshake at once).
    bool reached = false;
    QObject::connect(s, &QAbstractSocket::connected, s, [&reached] { reached = true; });
    Pop3Result r;
    if (implicitTls) {
        s->connectToHostEncrypted(host, port);
        r = waitUntil([s] { return s->isEncrypted(); });
    } else {
        s->connectToHost(host, port);
        r = waitUntil([s] { return s->state() == QAbstractSocket::ConnectedState; });
    }
    // The lambda holds a reference to the local variable reached, so it must be gone before open()
    // returns; the socket lives on.
    QObject::disconnect(s, &QAbstractSocket::connected, s, nullptr);
    if (r == Pop3Ok) {
        // Gives the greeting its full time, whatever the connection and handshake used up.
        startReply(); // the greeting
        return Pop3Ok;
    }
    const QString where = QStringLiteral("%1:%2").arg(host).arg(port);
    // Certificate errors are tested first because the wait itself reports them merely as a lost
    // connection. All the texts are built before close(), which destroys the socket that s points
    // to.
    if (!m_sslErrors.isEmpty()) {
        r = fail(Pop3TlsFailed, QStringLiteral("TLS with %1 failed: %2").arg(where, m_sslErrors));
    } else if (r == Pop3Timeout) {
        r = fail(Pop3Timeout, QStringLiteral("No %1 to %2 within the time-out")
                                  .arg(reached ? QStringLiteral("TLS handshake") : QStringLiteral("connection"), where));
    } else if (implicitTls && reached) {
        r = fail(Pop3TlsFailed, QStringLiteral("TLS with %1 failed: %2").arg(where, s->errorString()));
    } else {
        r = fail(Pop3ConnectFailed, QStringLiteral("Cannot connect to %1: %2").arg(where, s->errorString()));
    }
    close();
    return r;
}

// A failed handshake closes the connection, so the session cannot carry on in clear text over it.
Pop3Result Pop3Connection::startTls()
{
    if (!isOpen())
        return fail(Pop3NotConnected, QStringLiteral("Not connected"));
    m_sslErrors.clear();
    // Anything the server sent before the handshake would be a plain-text
    // injection into the secured session.
    m_buffer.clear();
    m_pos = 0;
    m_scanned = 0;
    QSslSocket* s = m_socket.get();
    startReply();
    s->startClientEncryption();
    const Pop3Result r = waitUntil([s] { return s->isEncrypted(); });
    if (r == Pop3Ok)
        return Pop3Ok;
    // Taken before close(), since errorString() needs the living socket.
    const QString why = !m_sslErrors.isEmpty() ? m_sslErrors
                        : r == Pop3Timeout     ? QStringLiteral("no handshake within the time-out")
                                               : s->errorString();
    close();
    return fail(Pop3TlsFailed, QStringLiteral("STLS with %1 failed: %2").arg(m_host, why));
}

Pop3Result Pop3Connection::writeLine(const QByteArray& line)
{
    if (!isOpen())
        return fail(Pop3NotConnected, QStringLiteral("Not connected"));
    startReply();
    m_socket->write(line + "\r\n");
    // Out now rather than on the next turn of the event loop.
    m_socket->flush();
    return Pop3Ok;
}

Pop3Result Pop3Connection::writeLines(const QList<QByteArray>& lines)
{
    if (!isOpen())
        return fail(Pop3NotConnected, QStringLiteral("Not connected"));
    startReply();
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l + "\r\n";
    m_socket->write(out);
    m_socket->flush();
    return Pop3Ok;
}

void Pop3Connection::startReply()
{
    m_replyClock.start();
    m_replyBytes = 0;
    m_pastDeadline = false;
}

// Milliseconds left, zero or less once the deadline has passed. With a 10000 ms time-out and
// exactly MinimumRate bytes received, the reply may take 11000 ms in total, so a long download
// lasts while a trickle of bytes does not.
qint64 Pop3Connection::msLeftForReply() const
{
    const qint64 allowed = m_timeoutMs + m_replyBytes * 1000 / ReplyLimits::MinimumRate;
    return allowed - m_replyClock.elapsed();
}

void Pop3Connection::pull()
{
    if (!m_socket || m_socket->bytesAvailable() <= 0)
        return;
    // Read bytes are dropped only when they make up at least half of the buffer, which keeps the
    // cost of shifting low: with 100000 bytes held, nothing moves before 50000 are read. m_scanned
    // counts from m_pos and stays right, but views handed out earlier become invalid.
    if (m_pos > 0 && m_pos >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    const qsizetype before = m_buffer.size();
    m_buffer.append(m_socket->readAll());
    m_replyBytes += m_buffer.size() - before;
}

bool Pop3Connection::lineTooLong() const
{
    // One more byte for a CR that may precede the LF.
    return m_scanned > MaxLineLength + 1;
}

// Applies only inside a multi-line body; a status line ignores the limit left from the last one. A
// body of exactly the limit still passes.
bool Pop3Connection::bodyOverLimit() const
{
    return m_cutLongLines && m_bodyOctets > m_bodyLimit;
}

void Pop3Connection::passOver(qsizetype bytes)
{
    m_pos += bytes;
    m_passedOver += bytes;
    m_bodyOctets += bytes;
}

// Takes one line out of the buffer without waiting. False means that more data is needed or that
// the line is too long; nextLine() tells these apart through its stuck test.
bool Pop3Connection::bufferedLine(QByteArrayView& line)
{
    if (m_skipping) {
        const qsizetype nl = m_buffer.indexOf('\n', m_pos);
        if (nl < 0) {
            // Nothing of it is kept: memory stays flat however long it is.
            passOver(m_buffer.size() - m_pos);
            return false;
        }
        passOver(nl + 1 - m_pos);
        m_skipping = false;
        m_scanned = 0;
    }
    // Resumes where the last search stopped, so a line arriving in many pieces is not searched
    // again from its start.
    const qsizetype from = m_pos + m_scanned;
    const qsizetype nl = m_buffer.indexOf('\n', from);
    if (nl < 0) {
        m_scanned = m_buffer.size() - m_pos;
        // The line end has not arrived, but the line is already too long: its first part is
        // delivered now and later calls discard the rest. A line of 70000 octets plus CRLF gives
        // 65536 here, then 4466 passed over, less the 2 for CRLF: 4464.
        if (m_cutLongLines && lineTooLong()) {
            line = QByteArrayView(m_buffer.constData() + m_pos, MaxLineLength);
            m_pos += MaxLineLength;
            m_scanned = 0;
            m_skipping = true;
            // The line end is counted with the rest, when it comes.
            m_passedOver -= 2;
            return true;
        }
        return false;
    }
    qsizetype end = nl;
    // The position test keeps an empty line from looking at the byte before it, which belongs to
    // the previous line or lies outside the buffer.
    if (end > m_pos && m_buffer.at(end - 1) == '\r')
        --end;
    if (end - m_pos > MaxLineLength) {
        // Here the whole line is buffered, so the excess is counted at once: 4464 for the same
        // 70000 octets, with the line end added later in readBody().
        if (m_cutLongLines) {
            line = QByteArrayView(m_buffer.constData() + m_pos, MaxLineLength);
            m_passedOver += end - m_pos - MaxLineLength;
            m_bodyOctets += end - m_pos - MaxLineLength;
            m_pos = nl + 1;
            m_scanned = 0;
            return true;
        }
        m_scanned = MaxLineLength + 2; // marks the line as too long
        return false;
    }
    line = QByteArrayView(m_buffer.constData() + m_pos, end - m_pos);
    m_pos = nl + 1;
    m_scanned = 0;
    return true;
}

// The view points into the buffer and holds only until the next pull() or close(). Passing over a
// cut line yields no line for a while, so the body limit has to be tested during the wait too.
Pop3Result Pop3Connection::nextLine(QByteArrayView& line)
{
    if (!m_socket)
        return fail(Pop3NotConnected, QStringLiteral("Not connected"));
    bool got = bufferedLine(line);
    const auto stuck = [this] { return bodyOverLimit() || (!m_cutLongLines && lineTooLong()); };
    if (!got && !stuck()) {
        const Pop3Result r = waitUntil([&] { return (got = bufferedLine(line)) || stuck(); });
        if (r != Pop3Ok) {
            const QString why = r != Pop3Timeout ? QStringLiteral("The server closed the connection")
                                : m_pastDeadline ? QStringLiteral("The server's answer did not end within the time-out")
                                                 : QStringLiteral("The server did not answer within the time-out");
            close();
            return fail(r, why);
        }
    }
    if (!got && bodyOverLimit()) {
        close();
        return fail(Pop3ProtocolError,
                    QStringLiteral("The server's answer is longer than the %1 bytes it may have").arg(m_bodyLimit));
    }
    if (!got) {
        close();
        return fail(Pop3ProtocolError, QStringLiteral("The server sent a line longer than 64 KiB"));
    }
    return Pop3Ok;
}

Pop3Result Pop3Connection::readLine(QByteArray& line)
{
    QByteArrayView view;
    const Pop3Result r = nextLine(view);
    if (r == Pop3Ok)
        line = view.toByteArray();
    return r;
}

// The cutting mode is switched off again on success and failure alike, as the next status line
// must fail when too long. m_passedOver is left standing for passedOver().
Pop3Result Pop3Connection::readMultiLine(const std::function<void(QByteArrayView)>& sink, qint64 maxOctets)
{
    m_cutLongLines = true;
    m_skipping = false;
    m_passedOver = 0;
    m_bodyOctets = 0;
    m_bodyLimit = maxOctets;
    const Pop3Result r = readBody(sink);
    m_cutLongLines = false;
    m_skipping = false;
    return r;
}

Pop3Result Pop3Connection::readBody(const std::function<void(QByteArrayView)>& sink)
{
    for (;;) {
        QByteArrayView line;
        const Pop3Result r = nextLine(line);
        if (r != Pop3Ok)
            return r;
        // A lone dot ends the body; any other leading dot was added by the sender and is removed.
        // "..abc" reaches sink as ".abc" and counts 6 octets, CRLF included.
        if (!line.isEmpty() && line.front() == '.') {
            if (line.size() == 1 && !m_skipping)
                return Pop3Ok;
            line = line.sliced(1);
        }
        // For a line still being passed over, passOver() will count the line end, so adding 2 here
        // would count it twice.
        m_bodyOctets += line.size() + (m_skipping ? 0 : 2);
        // Tested before sink is called, so the line that crosses the limit is not delivered.
        if (bodyOverLimit()) {
            close();
            return fail(Pop3ProtocolError,
                        QStringLiteral("The server's answer is longer than the %1 bytes it may have").arg(m_bodyLimit));
        }
        sink(line);
    }
}

// Sets no error text; callers word it for their own step. The socket must stay the same during the
// wait, as s is kept across turns of the event loop.
Pop3Result Pop3Connection::waitUntil(const std::function<bool()>& done)
{
    // The data may already be there, and then no further signal would come to end the wait.
    pull();
    if (done())
        return Pop3Ok;
    QSslSocket* s = m_socket.get();
    if (!s)
        return Pop3NotConnected;

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&loop] { loop.quit(); });
    // Connections die with the loop.
    const auto wake = [&loop] { loop.quit(); };
    QObject::connect(s, &QIODevice::readyRead, &loop, wake);
    QObject::connect(s, &QAbstractSocket::connected, &loop, wake);
    QObject::connect(s, &QSslSocket::encrypted, &loop, wake);
    QObject::connect(s, &QAbstractSocket::disconnected, &loop, wake);
    QObject::connect(s, &QAbstractSocket::errorOccurred, &loop, wake);
    // The time-out counts from the last sign of life, the deadline from the
    // start of the reply; the timer runs to whichever comes first.
    QElapsedTimer silence;
    silence.start();
    for (;;) {
        // Reached only after pull() and done(), so an answer sent just before the server hung up
        // is still used.
        if (s->state() == QAbstractSocket::UnconnectedState && s->bytesAvailable() <= 0)
            return Pop3ConnectionLost;
        const qint64 deadline = msLeftForReply();
        if (deadline <= 0) {
            m_pastDeadline = true;
            return Pop3Timeout;
        }
        const qint64 quiet = m_timeoutMs - silence.elapsed();
        if (quiet <= 0)
            return Pop3Timeout;
        timer.start(static_cast<int>(std::min(deadline, quiet)));
        loop.exec();
        const qint64 before = m_replyBytes;
        // A wake-up may come from the timer or from any signal, so the state is judged afresh each
        // time, and data that came in just before the time-out still counts.
        pull();
        if (done())
            return Pop3Ok;
        // Only received bytes restart the silence clock; other signals do not extend the wait.
        if (m_replyBytes > before)
            silence.start();
    }
}

} // namespace nb
