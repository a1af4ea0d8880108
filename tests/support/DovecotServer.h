#pragma once
#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace nbtest {

// A real POP3 server (Debian's dovecot) for tests, on 127.0.0.1 only, in a
// fresh temporary folder with its own certificate, users and maildirs.
// Needs root (CI runs as root). Stopped by SIGKILL of its master process.
//
//   nbtest::DovecotServer pop;
//   pop.addUser("alice", "alicepw");
//   pop.addMessage("alice", "From: a@b\r\nSubject: hi\r\n\r\nbody\r\n");
//   ASSERT_TRUE(pop.start()) << pop.errorText();
//   client.setHostName(pop.hostAndPort());          // "127.0.0.1:<port>", STLS offered
//   client.addCaCertificates(pop.caCertificates());
class DovecotServer
{
public:
    DovecotServer();
    ~DovecotServer();
    DovecotServer(const DovecotServer&) = delete;
    DovecotServer& operator=(const DovecotServer&) = delete;

    // Users and messages may be added before or after start(); dovecot reads
    // both again on every log-in. Names and passwords must not hold ':' or
    // line breaks (the passwd-file format).
    void addUser(const QString& name, const QString& password);
    // Stores one message (CRLF or LF line ends) in the user's Maildir/new;
    // returns the file's path.
    QString addMessage(const QString& user, const QByteArray& message);
    // Writes many messages at once (faster than addMessage in a loop).
    void addMessages(const QString& user, const QList<QByteArray>& messages);
    // Empties the user's mailbox.
    void clearMailbox(const QString& user);

    bool start();
    void stop();
    bool isRunning() const { return m_pid > 0; }

    quint16 port() const { return m_port; }    // plain, offers STLS
    quint16 tlsPort() const { return m_tlsPort; } // implicit TLS (pop3s)
    QString hostAndPort() const;               // "127.0.0.1:<port>"
    QString tlsHostAndPort() const;            // "127.0.0.1:<tlsPort>"
    QString certificatePath() const;
    QList<QSslCertificate> caCertificates() const;
    QString dir() const { return m_dir->path(); }
    QString mailDir(const QString& user) const;

    // Why start() failed, with the end of dovecot's log.
    QString errorText() const { return m_error; }
    QString logText() const;

    // What dovecot logged for the sessions that have ended so far.
    struct SessionTotals
    {
        int sessions = 0;
        int downloads = 0;      // TOP and RETR commands answered
        qint64 bytesOut = 0;    // POP3 bytes sent to clients (before TLS)
        qint64 bytesIn = 0;     // POP3 bytes received from clients
    };
    // Of one user, or of all when user is empty.
    SessionTotals sessionTotals(const QString& user = {}) const;
    // Waits (up to timeoutMs) until at least `sessions` sessions have been logged.
    SessionTotals waitForSessions(int sessions, const QString& user = {}, int timeoutMs = 3000) const;

private:
    bool writeConfig();
    bool makeCertificate();
    void writeUsers();
    void fixOwnership(const QString& path) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QList<QPair<QString, QString>> m_users;
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
    qint64 m_pid = 0;
    int m_serial = 0;
    QString m_error;
};

} // namespace nbtest
