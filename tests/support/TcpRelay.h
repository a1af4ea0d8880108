#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <functional>
#include <memory>
#include <vector>

class QTcpSocket;

namespace nbtest {

// A TCP relay on 127.0.0.1 in front of a local server, for counting what a
// client costs on a real link: the bytes each way and the round trips, i.e.
// how often the client speaks again after hearing from the server (the first
// time it speaks counts as one). It runs in the test's event loop, which the
// client's network waits run.
class TcpRelay : public QObject
{
public:
    explicit TcpRelay(quint16 targetPort);
    ~TcpRelay() override;

    bool listen();
    quint16 port() const { return m_server.serverPort(); }
    QString hostAndPort() const;

    // Totals over every connection since the last reset().
    int roundTrips() const { return m_roundTrips; }
    qint64 bytesFromClient() const { return m_fromClient; }
    qint64 bytesFromServer() const { return m_fromServer; }
    // What the clients sent, all of it.
    QByteArray clientBytes() const { return m_clientBytes; }
    void reset();

    // A man in the middle: when set, what the server sends is passed on line
    // by line (a line waits for its end) and the lines it names are dropped.
    // Only for clear text: TLS records would wait for a line end.
    std::function<bool(const QByteArray& line)> dropServerLine;

private:
    struct Link;
    void onConnection();

    QTcpServer m_server;
    quint16 m_target;
    std::vector<std::unique_ptr<Link>> m_links;
    int m_roundTrips = 0;
    qint64 m_fromClient = 0;
    qint64 m_fromServer = 0;
    QByteArray m_clientBytes;
};

} // namespace nbtest
