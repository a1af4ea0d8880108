#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <functional>
#include <optional>

class QTcpSocket;

namespace nbtest {

// A small POP3 server on 127.0.0.1 for what a real server will not do on
// request: stall, send overlong lines, drop the connection mid-message,
// refuse STLS or APOP. It runs in the test's own event loop (the client's
// waits run it). Out of the box it serves a mailbox with USER/PASS; a hook
// can answer any command first.
class ScriptedPop3Server : public QObject
{
public:
    struct Reply
    {
        QByteArray bytes;   // sent as is (empty: say nothing, i.e. stall)
        bool close = false; // close the connection after sending
    };
    // Answers a command line (without line end), or nullopt for the default.
    using Hook = std::function<std::optional<Reply>(const QByteArray& line)>;

    ScriptedPop3Server();
    ~ScriptedPop3Server() override;

    bool listen();
    QString hostAndPort() const;

    QByteArray greeting = "+OK scripted POP3 ready\r\n";
    QList<QByteArray> capabilities = {"USER", "UIDL", "TOP"};
    QByteArray password = "secret";
    QList<QByteArray> messages; // with CRLF line ends, not dot-stuffed
    bool bareLf = false;        // answer with LF line ends only
    Hook hook;

    // Every command line received, over all sessions.
    QList<QByteArray> received;
    int sessions = 0;
    bool receivedCommand(const QByteArray& verb) const;

    // A message's lines dot-stuffed and terminated, as RETR sends it.
    static QByteArray multiLine(const QByteArray& text);

private:
    void onConnection();
    void onData(QTcpSocket* s);
    Reply answer(const QByteArray& line);
    void send(QTcpSocket* s, const QByteArray& bytes);

    QTcpServer m_server;
};

} // namespace nbtest
