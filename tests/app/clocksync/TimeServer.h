#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

// A TIME server on 127.0.0.1 that sends chosen pieces, a little apart, to
// each client and then closes, or keeps the connection open.
class TimeServer : public QObject
{
    Q_OBJECT
public:
    explicit TimeServer(QList<QByteArray> pieces, bool closeAfter = true);
    quint16 port() const { return m_server.serverPort(); }
    int connections() const { return m_connections; }

private:
    void onConnection();

    QTcpServer m_server;
    QList<QByteArray> m_pieces;
    bool m_closeAfter;
    int m_connections = 0;
};
