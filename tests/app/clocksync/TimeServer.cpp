/*
 * Serves scripted bytes to TCP clients on a loopback port picked by the system, using timers on
 * the test's own event loop instead of a thread.
 */
#include "TimeServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

TimeServer::TimeServer(QList<QByteArray> pieces, bool closeAfter)
    : m_pieces(std::move(pieces))
    , m_closeAfter(closeAfter)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &TimeServer::onConnection);
}

void TimeServer::onConnection()
{
    while (QTcpSocket* s = m_server.nextPendingConnection()) {
        ++m_connections;
        s->setParent(this);
        QPointer<QTcpSocket> socket(s);
        int delay = 0;
        for (const QByteArray& piece : m_pieces) {
            // Three pieces leave at 0, 30 and 60 ms and the close follows at 90. The QPointer
            // turns null if the socket is deleted before its timer fires.
            QTimer::singleShot(delay, this, [socket, piece] {
                if (socket) {
                    socket->write(piece);
                    socket->flush();
                }
            });
            delay += 30;
        }
        if (m_closeAfter)
            QTimer::singleShot(delay, this, [socket] {
                if (socket)
                    socket->disconnectFromHost();
            });
    }
}
