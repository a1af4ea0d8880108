#include "tests/platform/pop3/ScriptedPop3Server.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace nbtest {

ScriptedPop3Server::ScriptedPop3Server()
{
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedPop3Server::onConnection);
}

ScriptedPop3Server::~ScriptedPop3Server() = default;

bool ScriptedPop3Server::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString ScriptedPop3Server::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort());
}

bool ScriptedPop3Server::receivedCommand(const QByteArray& verb) const
{
    for (const QByteArray& l : received) {
        if (l == verb || l.startsWith(verb + ' '))
            return true;
    }
    return false;
}

QByteArray ScriptedPop3Server::multiLine(const QByteArray& text)
{
    QByteArray out;
    QList<QByteArray> lines = text.split('\n');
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

void ScriptedPop3Server::send(QTcpSocket* s, const QByteArray& bytes)
{
    QByteArray b = bytes;
    if (bareLf)
        b.replace("\r\n", "\n");
    s->write(b);
}

void ScriptedPop3Server::onConnection()
{
    while (QTcpSocket* s = m_server.nextPendingConnection()) {
        ++sessions;
        s->setParent(this);
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        send(s, greeting);
    }
}

void ScriptedPop3Server::onData(QTcpSocket* s)
{
    while (s->canReadLine()) {
        QByteArray line = s->readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        received << line;
        const Reply r = answer(line);
        send(s, r.bytes);
        if (r.close) {
            s->disconnectFromHost();
            return;
        }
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
