#pragma once
#include "platform/pop3/Pop3Result.h"
#include "platform/pop3/ReplyLimits.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <functional>
#include <memory>

class QSslSocket;

namespace nb {

// One TCP/TLS connection to a POP3 server, read line by line. Every wait for
// the network runs the event loop (so the user interface stays live). A wait
// ends after the time-out without data, and every reply (the connection and
// its handshake, the greeting, each command's answer) also has an overall
// deadline: the time-out, extended by the time the bytes received so far take
// at ReplyLimits::MinimumRate.
class Pop3Connection
{
public:
    // A status line longer than this (without its line end) fails the read;
    // a longer line of a multi-line body is cut to it, the rest passed over.
    static constexpr qsizetype MaxLineLength = 64 * 1024;

    Pop3Connection();
    ~Pop3Connection();
    Pop3Connection(const Pop3Connection&) = delete;
    Pop3Connection& operator=(const Pop3Connection&) = delete;

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    void setExtraCaCertificates(const QList<QSslCertificate>& certs) { m_extraCas = certs; }

    // Opens a fresh connection (dropping any old one); with implicitTls the
    // TLS handshake is part of it.
    Pop3Result open(const QString& host, quint16 port, bool implicitTls);
    // Upgrades the open connection to TLS (after +OK to STLS).
    Pop3Result startTls();
    void close();
    bool isOpen() const;
    bool isEncrypted() const;

    // Sends a command; its reply's deadline counts from here.
    Pop3Result writeLine(const QByteArray& line);
    // Several commands in one write, for a server that takes them so; the
    // first reply's deadline counts from here.
    Pop3Result writeLines(const QList<QByteArray>& lines);
    // Starts the deadline of a reply no command asked for (the greeting, or
    // the next reply of several commands sent at once).
    void startReply();
    // The next line without its line end (CRLF or a bare LF).
    Pop3Result readLine(QByteArray& line);
    // Reads a multi-line body up to its "." line, handing each line
    // dot-unstuffed and without its line end to sink. The view is valid only
    // during the call. A body of more than maxOctets (each line counted with
    // CRLF, without dot-stuffing, as LIST counts a message) fails the read.
    // A line longer than MaxLineLength reaches sink cut to that length.
    Pop3Result readMultiLine(const std::function<void(QByteArrayView)>& sink,
                             qint64 maxOctets = ReplyLimits::UnlistedMessage);
    // Octets of the last multi-line body that were passed over in cut lines.
    qint64 passedOver() const { return m_passedOver; }

    // Why the last failing call failed.
    QString errorText() const { return m_error; }

private:
    Pop3Result fail(Pop3Result code, const QString& text);
    // Runs the event loop until done() holds, the connection drops, the
    // time-out passes without data or the reply's deadline passes.
    Pop3Result waitUntil(const std::function<bool()>& done);
    qint64 msLeftForReply() const;
    void pull();
    // The next buffered or arriving line, as a view into the buffer.
    Pop3Result nextLine(QByteArrayView& line);
    bool bufferedLine(QByteArrayView& line);
    bool lineTooLong() const;
    bool bodyOverLimit() const;
    void passOver(qsizetype bytes);
    Pop3Result readBody(const std::function<void(QByteArrayView)>& sink);

    std::unique_ptr<QSslSocket> m_socket;
    QByteArray m_buffer;
    qsizetype m_pos = 0;     // start of unread data in m_buffer
    qsizetype m_scanned = 0; // bytes after m_pos already searched for '\n'
    // In a multi-line body: long lines are cut, and what the body may hold
    // bounds the bytes passed over as well as those kept.
    bool m_cutLongLines = false;
    bool m_skipping = false; // the rest of a cut line is being passed over
    qint64 m_passedOver = 0;
    qint64 m_bodyOctets = 0;
    qint64 m_bodyLimit = 0;
    int m_timeoutMs = 10000;
    QElapsedTimer m_replyClock;
    qint64 m_replyBytes = 0; // received since the reply's deadline started
    bool m_pastDeadline = false;
    QString m_host;
    QList<QSslCertificate> m_extraCas;
    QString m_error;
    QString m_sslErrors;
};

} // namespace nb
