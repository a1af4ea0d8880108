/*
 * Passes TCP traffic between local clients and a server port on the same machine while counting
 * bytes and round trips. Each accepted client gets a Link with its own connection to the server;
 * the slots set up in onConnection() carry the data both ways, and closing one side closes the
 * other. A line filter, when set, can hold back single lines from the server.
 */
#include "tests/support/TcpRelay.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace nbtest {

struct TcpRelay::Link
{
    std::unique_ptr<QTcpSocket> client;
    std::unique_ptr<QTcpSocket> upstream;
    QByteArray pending;         // from the client before the server connection stands
    QByteArray serverLine;      // the start of a server line, with dropServerLine
    bool clientSpokeLast = false;
};

TcpRelay::TcpRelay(quint16 targetPort) : m_target(targetPort)
{
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { onConnection(); });
}

TcpRelay::~TcpRelay()
{
    // Destroying a connected socket can still emit disconnected, whose slot would use a Link that
    // is being torn down, so the signals are cut first.
    for (auto& l : m_links) {
        l->client->disconnect();
        l->upstream->disconnect();
    }
}

bool TcpRelay::listen()
{
    // Port 0 lets the system choose a free one, so hostAndPort() is of use only after this
    // succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString TcpRelay::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void TcpRelay::reset()
{
    m_roundTrips = 0;
    m_fromClient = 0;
    m_fromServer = 0;
    m_clientBytes.clear();
}

void TcpRelay::onConnection()
{
    while (QTcpSocket* incoming = m_server.nextPendingConnection()) {
        auto link = std::make_unique<Link>();
        Link* l = link.get();
        l->client.reset(incoming);
        // The server is the socket's parent and would delete it as well; the Link is now its sole
        // owner.
        incoming->setParent(nullptr);
        l->upstream = std::make_unique<QTcpSocket>();
        QTcpSocket* up = l->upstream.get();
        QObject::connect(incoming, &QTcpSocket::readyRead, this, [this, l] {
            const QByteArray data = l->client->readAll();
            if (data.isEmpty())
                return;
            m_fromClient += data.size();
            m_clientBytes += data;
            // Counts changes of direction, not packets: client, client, server, client makes two
            // round trips.
            if (!l->clientSpokeLast)
                ++m_roundTrips;
            l->clientSpokeLast = true;
            if (l->upstream->state() == QAbstractSocket::ConnectedState)
                l->upstream->write(data);
            else
                l->pending += data;
        });
        QObject::connect(up, &QTcpSocket::connected, this, [l] {
            if (!l->pending.isEmpty())
                l->upstream->write(l->pending);
            l->pending.clear();
        });
        QObject::connect(up, &QTcpSocket::readyRead, this, [this, l] {
            const QByteArray data = l->upstream->readAll();
            m_fromServer += data.size();
            l->clientSpokeLast = false;
            if (!dropServerLine) {
                l->client->write(data);
                return;
            }
            // Data may arrive cut anywhere: after "A\nB" the line "A\n" goes to the filter and "B"
            // waits for its newline.
            l->serverLine += data;
            for (qsizetype nl; (nl = l->serverLine.indexOf('\n')) >= 0;) {
                const QByteArray line = l->serverLine.left(nl + 1);
                l->serverLine.remove(0, nl + 1);
                if (!dropServerLine(line))
                    l->client->write(line);
            }
        });
        QObject::connect(up, &QTcpSocket::disconnected, this, [l] { l->client->disconnectFromHost(); });
        QObject::connect(incoming, &QTcpSocket::disconnected, this, [l] { l->upstream->disconnectFromHost(); });
        up->connectToHost(QHostAddress::LocalHost, m_target);
        // Moving the pointer leaves the Link where it is on the heap, so the `l` held by the slots
        // stays valid.
        m_links.push_back(std::move(link));
    }
}

} // namespace nbtest
