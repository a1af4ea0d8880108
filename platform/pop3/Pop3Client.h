#pragma once
#include "platform/pop3/Pop3Control.h"

#include "platform/pop3/Pop3Connection.h"
#include "platform/pop3/Pop3Result.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <functional>

namespace nb {


// The POP3 control over TCP (RFC 1939 with CAPA, APOP, STLS; TLS on port 995).
// The certificate is always checked against the system's CAs plus any added
// with addCaCertificates(); there is no way to switch the check off.
//
// On a server that offers PIPELINING (RFC 2449) the log-in goes out together
// with STAT and UIDL, and the messages named by prefetch() are downloaded in
// batches, one round trip for many. A message larger than WholeBelow octets is
// read by its header and first TopLines lines (TOP), enough for the text a
// notifier shows, and only downloaded whole (RETR) when that text goes on
// further; size() stays the server's listed size.
class Pop3Client final : public Pop3Control
{
public:
    Pop3Client();
    ~Pop3Client() override;
    Pop3Client(const Pop3Client&) = delete;
    Pop3Client& operator=(const Pop3Client&) = delete;

    // Extra trusted CAs (e.g. a company CA, or a test server's own certificate).
    void addCaCertificates(const QList<QSslCertificate>& certificates);

    void setHostName(const QString& host) override;
    QString hostName() const override;
    void setPort(int32_t port) override;
    int32_t port() const override;
    void setUserName(const QString& user) override;
    QString userName() const override;
    void setPassword(const QString& password) override;
    void setTimeout(int16_t seconds) override;
    int16_t timeout() const override;

    void logIn() override;
    void setRequireTls(bool required) override { m_requireTls = required; }
    bool secured() const override { return m_secured; }
    int32_t resultCode() const override;
    QString lastError() const override;

    int32_t messageCount() override;
    void retrieveMessage(int16_t n) override;
    void retrieveMessageNumber(int32_t n) override;
    void prefetch(const QList<int32_t>& numbers) override;
    void parseMessage() override;

    QString messageId() override;
    QString sender() override;
    QString subject() override;
    QString date() override;
    QString body() override;
    int64_t size() override;

    void quit() override;

    // Whether the current session runs over TLS (for diagnostics and tests).
    bool isEncrypted() const;

    // Why a log-in that must be secured fails on a server without STLS.
    static const QString NoLongerSecure;

    // Messages up to this size are downloaded whole; larger ones headers first.
    static constexpr qint64 WholeBelow = 64 * 1024;
    // Lines of the body asked with the header of a larger message.
    static constexpr int TopLines = 200;
    // Messages asked for in one pipelined round trip.
    static constexpr int BatchSize = 50;

private:
    enum class Listing { Unknown, Have, Unsupported };
    // What the last download of a message left behind.
    struct Fetched
    {
        int number = 0; // 0: none
        QByteArray from, subject, date, messageIdHeader;
        QString body;
        qint64 octets = 0;
        bool partial = false; // the header and the first lines only (TOP)
    };
    class BusyGuard;
    struct Download;
    // One command of a pipelined batch: its answer's status goes to onStatus
    // (true for +OK, with the rest of the line), the lines of a multi-line
    // answer to onLine.
    struct Batched
    {
        QByteArray line;
        bool multiLine = false;
        std::function<void(bool ok, const QByteArray& reply)> onStatus;
        std::function<void(QByteArrayView)> onLine;
        // The most a multi-line answer may hold, asked when it comes.
        std::function<qint64()> bound;
        // After a multi-line answer: the octets of cut lines passed over.
        std::function<void(qint64)> onEnd = {};
    };

    void resetSession();
    void setResult(Pop3Result code, const QString& error = {});
    QString redacted(const QString& text) const;
    Pop3Result lost(Pop3Result code);
    // Sends a command and reads its status line; +OK gives Pop3Ok, -ERR
    // Pop3ServerError with the server's text in reply.
    Pop3Result command(const QByteArray& line, QByteArray* reply = nullptr);
    Pop3Result readCapabilities();
    Pop3Result authenticate(const QByteArray& greeting);
    // "APOP user digest" when the greeting offers APOP, else empty.
    QByteArray apopCommand(const QByteArray& greeting) const;
    Pop3Result userPass();
    // Sends the batch at once and reads the answers in order.
    Pop3Result sendBatch(const QList<Batched>& batch);
    // Log-in with STAT and UIDL in one round trip (with CAPA first after STLS).
    Pop3Result logInPipelined(const QByteArray& greeting, bool askCapabilities);
    Batched uidlCommand();
    bool pipelining() const;
    bool topUsable() const;
    bool topWasWhole(int n, const Download& d) const;
    // The listed size of message n, or -1.
    qint64 listedSize(int n) const;
    // Whether message n is downloaded whole rather than headers first.
    bool wantsWhole(int n);
    Pop3Result fetchOne(int n);
    Pop3Result fetchPlanned(qsizetype from);
    Fetched fetchedFrom(int n, const Download& d, bool partial) const;
    bool sessionUsable();
    Pop3Result ensureCount();
    Pop3Result ensureUidls();
    Pop3Result ensureSizes();
    Pop3Result ensureFetched(int n);
    // The bound of a RETR or TOP reply for message n (LIST asked first).
    qint64 messageBound(int n);
    // Reads a listing ("n value" lines) into values, for numbers 1..count.
    template <typename T>
    Pop3Result readListing(QHash<int, T>& values, qint64& lines,
                           const std::function<bool(QByteArrayView, T&)>& parse);
    Pop3Result headerMessageId(int n, QString& id);
    bool hasCapability(QByteArrayView name) const;
    // The number whose values the getters give, or 0 with the result set.
    int parsedNumber();
    QString fetchedValue(QByteArray Fetched::*field, bool keepEnd = false);

    QString m_host;
    int32_t m_port = 110;
    QString m_user;
    QString m_password;
    int16_t m_timeout = 10;
    QList<QSslCertificate> m_extraCas;

    Pop3Connection m_conn;
    bool m_requireTls = false;
    bool m_secured = false;
    bool m_loggedIn = false;
    bool m_busy = false;
    int32_t m_result = Pop3NotConnected;
    QString m_error;

    QList<QByteArray> m_capabilities;
    bool m_capaAnswered = false;
    int32_t m_count = -1;
    Listing m_uidlState = Listing::Unknown;
    // By message number, only for numbers that can be asked for; they grow
    // with the lines that arrive, whatever count the server claimed.
    QHash<int, QString> m_uidls;
    qint64 m_uidlLines = 0; // lines of the UIDL listing, well formed or not
    Listing m_sizeState = Listing::Unknown;
    qint64 m_sizeLines = 0; // lines of the LIST listing
    QHash<int, qint64> m_sizes;
    QHash<int, QString> m_headerIds;
    bool m_topRefused = false;
    QList<int> m_plan;                // numbers named by prefetch()
    QHash<int, qsizetype> m_planIndex;
    QHash<int, Fetched> m_ahead;      // downloaded in a batch, not yet read
    QHash<int, qint64> m_listed;      // sizes asked one by one (LIST n)
    int m_retrieved = 0;
    int m_parsed = 0;
    Fetched m_fetched;
};

} // namespace nb
