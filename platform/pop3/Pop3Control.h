#pragma once
#include <QList>
#include <QString>
#include <cstdint>

namespace nb {

// The POP3 control as the mail check drives it, one account at a time:
//
//   setHostName(server); setUserName(user); setPassword(password);
//   logIn();
//   if (resultCode() == 0) {
//       for (int32_t j = messageCount(); j >= 1; --j) {   // newest first
//           retrieveMessageNumber(j);
//           if (resultCode() != 0) continue;      // skip that message
//           parseMessage();
//           QString id = messageId();             // empty: never listed
//           if (id is new) keep j;
//       }
//       prefetch(the kept numbers);               // a hint, may do nothing
//       for (j : the kept numbers) {
//           retrieveMessageNumber(j); parseMessage();
//           sender(); subject(); date(); body(); size();
//       }
//       quit();
//   }                                             // failed log-in: no quit
//
// setTimeout() is set from the settings, not by the check.
//
// Cost: the message count (STAT), the ID list (UIDL) and the size list (LIST)
// are each asked once per session, when first needed (or with the log-in, on a
// server that takes several commands at once), and then served from memory;
// retrieveMessage(), parseMessage() and messageId() download no message
// (without UIDL, messageId() reads the header alone with TOP n 0).
// LIST is also asked before the first download: a message may be no longer
// than its listed size (plus slack), and no reply may outlast the time-out
// by more than its bytes take at a slow link's rate.
// The message itself is downloaded, once, when sender(), subject(), date() or
// body() is first read after parseMessage() (the messages named by prefetch()
// may come together), so a re-check of an unchanged mailbox downloads no
// message. Whether that download worked shows in
// resultCode() read after those values (they are empty when it failed).
//
// Every call returns; none throws. Each one sets resultCode(): 0 when it
// worked, a Pop3Result value otherwise, with lastError() telling why.
// Network waits run the event loop; a call made from that loop while another
// waits fails with Pop3Busy. Do not delete the control during a call
// (deleteLater() is safe).
class Pop3Control
{
public:
    virtual ~Pop3Control() = default;

    // "pophostname": "host", "host:port", "[v6-address]:port" or a bare
    // address; port 995 or a "pop3s://" prefix means TLS from the first byte.
    virtual void setHostName(const QString& host) = 0;
    virtual QString hostName() const = 0;
    // "popport": used when the host name carries no port (default 110).
    virtual void setPort(int32_t port) = 0;
    virtual int32_t port() const = 0;
    virtual void setUserName(const QString& user) = 0;
    virtual QString userName() const = 0;
    virtual void setPassword(const QString& password) = 0;
    // "poptimeout": seconds each network wait may take, 1 to 60 (default 10);
    // values outside are clamped.
    virtual void setTimeout(int16_t seconds) = 0;
    virtual int16_t timeout() const = 0;

    // Connects, secures (STLS when offered, or TLS on port 995) and
    // authenticates. Drops any earlier session first.
    virtual void logIn() = 0;
    // When set, logIn() never authenticates in clear text: a server that
    // offers no STLS (a man in the middle may have struck it from the
    // capabilities) fails it with Pop3TlsFailed.
    virtual void setRequireTls(bool required) = 0;
    // Whether the session of the last successful logIn() ran over TLS.
    virtual bool secured() const = 0;
    // 0 after a successful call, non-zero after a failed one.
    virtual int32_t resultCode() const = 0;
    // Why the most recent failing call failed (never holds the password);
    // kept through later successes, empty before the first failure.
    virtual QString lastError() const = 0;

    // Number of messages in the mailbox, numbered from 1; 0 on failure. Never
    // more than the server's listing holds, whatever its count claims.
    virtual int32_t messageCount() = 0;
    // Makes message n the current one (1..messageCount()). Downloads nothing.
    virtual void retrieveMessage(int16_t n) = 0;
    // The same for every message number a mailbox can have, past 32,767 too.
    virtual void retrieveMessageNumber(int32_t n) = 0;
    // The values of these messages will be read next, in this order. Only a
    // hint: a control may download them together (fewer round trips); the
    // values read afterwards are the same either way.
    virtual void prefetch(const QList<int32_t>& numbers) { (void)numbers; }
    // Makes the values below those of the current message.
    virtual void parseMessage() = 0;

    // The server's unique ID (UIDL) of the message, the same at every check;
    // without UIDL its Message-ID header; empty when neither exists.
    virtual QString messageId() = 0;
    // The From value, decoded, e.g. "\"Ann Smith\" <ann@example.org>". It and
    // the subject and date are one line, without controls or invisible
    // format characters (see OneLineText).
    virtual QString sender() = 0;
    virtual QString subject() = 0;
    // The Date header in the user's local time, or the raw header when it
    // cannot be read as a date.
    virtual QString date() = 0;
    // The first text/plain part, or the text of the first text/html part;
    // its first 32 Ki characters, marked as cut when there was more. The
    // header values above are cut (with "…") past 2,000 characters; the
    // sender's in the middle, so that its address stays.
    virtual QString body() = 0;
    // Octets of the message.
    virtual int64_t size() = 0;

    // Ends the session (QUIT) and closes the connection.
    virtual void quit() = 0;
};

} // namespace nb
