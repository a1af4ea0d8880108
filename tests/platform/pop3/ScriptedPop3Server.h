#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

namespace nbtest {

// A small POP3 server on 127.0.0.1 for what a real server will not do on
// request: stall, drip, talk without end, send overlong lines or noise, reset
// the connection, refuse STLS or APOP, serve TLS with a certificate nobody
// trusts. It runs in the test's own event loop (the client's waits run it).
// Out of the box it serves a mailbox with USER/PASS; a hook can answer any
// command first.
class ScriptedPop3Server : public QObject
{
public:
    struct Reply
    {
        QByteArray bytes = {}; // sent as is (empty: say nothing, i.e. stall)
        bool close = false; // close the connection after sending
        bool reset = false; // reset (RST) the connection after sending
        // Sent after bytes again and again for as long as the client listens.
        QByteArray endless = {};
        // When set, everything is sent in pieces of dripBytes every dripMs.
        int dripMs = 0;
        int dripBytes = 1;
    };
    // Answers a command line (without line end), or nullopt for the default.
    using Hook = std::function<std::optional<Reply>(const QByteArray& line)>;

    ScriptedPop3Server();
    ~ScriptedPop3Server() override;

    bool listen();
    // TLS from the first byte with this certificate and key (PEM files);
    // call before listen().
    bool useTls(const QString& certificatePem, const QString& keyPem);
    QString hostAndPort() const;

    QByteArray greeting = "+OK scripted POP3 ready\r\n";
    // When set, sent on connection instead of greeting.
    std::optional<Reply> greetingReply;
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
    class Feeder;
    void onConnection();
    void onData(QTcpSocket* s);
    Reply answer(const QByteArray& line);
    void send(QTcpSocket* s, const Reply& r);
    static void reset(QTcpSocket* s);

    std::unique_ptr<QTcpServer> m_server;
};

} // namespace nbtest
