/*
 * Plays a small POP3 server inside the test's own event loop. Each connection is greeted, and each
 * complete line from the client is logged and passed to answer(), which asks the test's hook first
 * and then falls back on built-in replies. send() writes a plain reply at once and gives a slow or
 * endless one to a Feeder owned by the socket. useTls() swaps the server object, so it has to be
 * called before listen(), and the port is known after listen().
 */
#include "tests/platform/pop3/ScriptedPop3Server.h"

#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace nbtest {

// Sends one reply that takes time (a drip, an endless stream) without
// blocking the event loop; dies with its socket.
class ScriptedPop3Server::Feeder : public QObject
{
public:
    // m_pending is filled from m_reply, not from the moved-from r, which works because m_reply is
    // declared first. The first flood() is called by hand, as bytesWritten comes after a write and
    // would otherwise never start it.
    Feeder(QTcpSocket* s, Reply r) : QObject(s), m_socket(s), m_reply(std::move(r)), m_pending(m_reply.bytes)
    {
        if (m_reply.dripMs > 0) {
            connect(&m_timer, &QTimer::timeout, this, &Feeder::drip);
            m_timer.start(m_reply.dripMs);
        } else {
            connect(s, &QIODevice::bytesWritten, this, &Feeder::flood);
            flood();
        }
    }

private:
    // Returns false when there is nothing left to send. With an endless part set, that part is
    // loaded again each time, so the stream goes on until the socket dies.
    bool refill()
    {
        if (m_pending.isEmpty() && !m_reply.endless.isEmpty())
            m_pending = m_reply.endless;
        return !m_pending.isEmpty();
    }
    // Sends one piece per tick and finishes on the tick after the last one: 100 bytes in pieces of
    // 40 go out as 40, 40 and 20, and the fourth tick ends the reply.
    void drip()
    {
        if (!refill()) {
            finish();
            return;
        }
        m_socket->write(m_pending.left(m_reply.dripBytes));
        m_pending.remove(0, m_reply.dripBytes);
    }
    void flood()
    {
        // Keeps a little queued so the stream follows the client's pace.
        while (m_socket->bytesToWrite() < 256 * 1024) {
            if (!refill()) {
                finish();
                return;
            }
            m_socket->write(m_pending);
            m_pending.clear();
        }
    }
    void finish()
    {
        // Both sources of calls are cut before anything else, since deleteLater() takes effect
        // later and closing the socket could bring another signal in the meantime.
        m_timer.stop();
        disconnect(m_socket, nullptr, this, nullptr);
        if (m_reply.reset)
            ScriptedPop3Server::reset(m_socket);
        else if (m_reply.close)
            m_socket->disconnectFromHost();
        deleteLater();
    }

    QTcpSocket* m_socket;
    Reply m_reply;
    QByteArray m_pending;
    QTimer m_timer;
};

ScriptedPop3Server::ScriptedPop3Server() : m_server(std::make_unique<QTcpServer>()) {}

ScriptedPop3Server::~ScriptedPop3Server() = default;

// Port 0 lets the system choose a free port, so tests can run side by side.
bool ScriptedPop3Server::listen()
{
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &ScriptedPop3Server::onConnection);
    return m_server->listen(QHostAddress::LocalHost, 0);
}

bool ScriptedPop3Server::useTls(const QString& certificatePem, const QString& keyPem)
{
    QFile certFile(certificatePem), keyFile(keyPem);
    // Each failure returns before m_server is touched, so the plain server stays in place.
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return false;
    const QSslCertificate cert(certFile.readAll(), QSsl::Pem);
    const QSslKey key(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    if (cert.isNull() || key.isNull())
        return false;
    auto server = std::make_unique<QSslServer>();
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(cert);
    conf.setPrivateKey(key);
    // The server does not ask the client for a certificate.
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(conf);
    m_server = std::move(server);
    return true;
}

QString ScriptedPop3Server::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_server->serverPort());
}

// Matches whole words from the start of a line: "RETR" finds "RETR 1", but "RETR 1" does not find
// "RETR 10". Upper and lower case count as different.
bool ScriptedPop3Server::receivedCommand(const QByteArray& verb) const
{
    for (const QByteArray& l : received) {
        if (l == verb || l.startsWith(verb + ' '))
            return true;
    }
    return false;
}

// Puts a text into the form of a multi-line reply: ".hidden\r\nplain" becomes
// "..hidden\r\nplain\r\n.\r\n", and an empty text becomes the closing ".\r\n" alone.
QByteArray ScriptedPop3Server::multiLine(const QByteArray& text)
{
    QByteArray out;
    QList<QByteArray> lines = text.split('\n');
    // A text that ends in a line break splits into one empty piece too many, which would come out
    // as an extra blank line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray l : lines) {
        if (l.endsWith('\r'))
            l.chop(1);
        if (l.startsWith('.'))
            out += '.';
        out += l + "\r\n";
    }
    return out + ".\r\n";
}

void ScriptedPop3Server::reset(QTcpSocket* s)
{
    // Linger with a zero time-out: the close sends RST, not FIN.
    const linger hard{1, 0};
    ::setsockopt(static_cast<int>(s->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    s->abort();
}

void ScriptedPop3Server::send(QTcpSocket* s, const Reply& r)
{
    // Works on a copy because the line ends may be rewritten, and the caller still reads its own
    // Reply afterwards.
    Reply out = r;
    if (bareLf) {
        out.bytes.replace("\r\n", "\n");
        out.endless.replace("\r\n", "\n");
    }
    if (out.dripMs > 0 || !out.endless.isEmpty()) {
        new Feeder(s, std::move(out));
        return;
    }
    s->write(out.bytes);
    if (out.reset) {
        // abort() drops what Qt still has queued, so the bytes are handed to the system first.
        s->flush();
        reset(s);
    } else if (out.close) {
        s->disconnectFromHost();
    }
}

void ScriptedPop3Server::onConnection()
{
    // Empties the queue, as more than one connection may be waiting. The sockets become children
    // of this object and delete themselves once disconnected.
    while (QTcpSocket* s = m_server->nextPendingConnection()) {
        ++sessions;
        s->setParent(this);
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        send(s, greetingReply ? *greetingReply : Reply{greeting});
    }
}

void ScriptedPop3Server::onData(QTcpSocket* s)
{
    // Answering can close the socket, so the loop checks that it still exists and is connected
    // before it reads on. An incomplete line stays in the buffer until more data arrives.
    QPointer<QTcpSocket> alive(s);
    while (alive && s->state() == QAbstractSocket::ConnectedState && s->canReadLine()) {
        QByteArray line = s->readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        received << line;
        const Reply r = answer(line);
        send(s, r);
        // Commands the client sent ahead are neither logged nor answered once a reply ends the
        // connection.
        if (r.close || r.reset)
            return;
    }
}

ScriptedPop3Server::Reply ScriptedPop3Server::answer(const QByteArray& line)
{
    if (hook) {
        if (std::optional<Reply> r = hook(line))
            return *r;
    }
    const QList<QByteArray> words = line.split(' ');
    const QByteArray verb = words.value(0).toUpper();
    // A missing or unreadable number gives 0, so known is false and RETR or TOP falls through to
    // the -ERR at the end.
    const int n = words.value(1).toInt();
    const bool known = n >= 1 && n <= messages.size();
    if (verb == "CAPA") {
        QByteArray caps;
        for (const QByteArray& c : capabilities)
            caps += c + "\r\n";
        return {"+OK\r\n" + caps + ".\r\n"};
    }
    if (verb == "USER")
        return {"+OK\r\n"};
    // Takes all that follows "PASS " rather than the second word, so a password may contain
    // spaces.
    if (verb == "PASS")
        return {line.mid(5) == password ? "+OK logged in\r\n" : "-ERR [AUTH] wrong\r\n"};
    if (verb == "STAT") {
        qsizetype total = 0;
        for (const QByteArray& m : messages)
            total += m.size();
        return {"+OK " + QByteArray::number(messages.size()) + ' ' + QByteArray::number(total) + "\r\n"};
    }
    if (verb == "UIDL" || verb == "LIST") {
        QByteArray body;
        for (int i = 0; i < messages.size(); ++i) {
            body += QByteArray::number(i + 1) + ' '
                    + (verb == "UIDL" ? "uid-" + QByteArray::number(i + 1) : QByteArray::number(messages[i].size()))
                    + "\r\n";
        }
        return {"+OK\r\n" + body + ".\r\n"};
    }
    if (verb == "RETR" && known)
        return {"+OK message follows\r\n" + multiLine(messages[n - 1])};
    if (verb == "TOP" && known) {
        // The header, the blank line and the first L lines of the body.
        const QByteArray& m = messages[n - 1];
        const qsizetype header = m.indexOf("\r\n\r\n");
        // The + 4 steps over the CRLF of the last header line and the blank line, so a TOP with 0
        // lines returns the header and the blank line. Each further line moves the end past one
        // more CRLF, up to the end of the message.
        qsizetype end = header < 0 ? m.size() : header + 4;
        const long long lines = line.split(' ').value(2).toLongLong();
        for (long long k = 0; k < lines && end < m.size(); ++k) {
            const qsizetype eol = m.indexOf("\r\n", end);
            end = eol < 0 ? m.size() : eol + 2;
        }
        return {"+OK\r\n" + multiLine(m.left(end))};
    }
    if (verb == "QUIT")
        return {"+OK bye\r\n", true};
    return {"-ERR unknown command\r\n"};
}

} // namespace nbtest
