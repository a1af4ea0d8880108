// Our POP3 control and Python's poplib, side by side against one dovecot:
// (a) a first check of 1,000 new messages, (b) a re-check of an unchanged
// 5,000-message mailbox, (c) the peak-memory rise for a 50 MB attachment.
#include "platform/pop3/Pop3Client.h"
#include "tests/support/DovecotServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryFile>
#include <algorithm>
#include <sys/resource.h>
#include <cstdio>

namespace {

int Rounds = 5;

QByteArray makeMessage(int i)
{
    QByteArray body;
    const QByteArray line = "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor " + QByteArray::number(i) + "\r\n";
    while (body.size() < 2500 + (i % 7) * 300)
        body += line;
    return "Return-Path: <sender" + QByteArray::number(i % 50) + "@example.org>\r\n"
           "From: =?UTF-8?Q?Sender_N=C2=B0" + QByteArray::number(i % 50) + "?= <sender@example.org>\r\n"
           "To: reader@example.org\r\n"
           "Subject: Message number " + QByteArray::number(i) + "\r\n"
           "Date: Mon, 14 Dec 2026 08:00:00 +0100\r\n"
           "Message-ID: <" + QByteArray::number(i) + "@bench.example.org>\r\n"
           "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body;
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Run
{
    double cpu = 0; // our process only
    double seconds = 0;
    qint64 bytes = 0;
    int retrieved = 0;
};

// The mail check's walk: IDs for every message, the values only of new ones.
Run ourCheck(nbtest::DovecotServer& pop, const QString& user, QSet<QString>& known)
{
    const auto before = pop.waitForSessions(0, user);
    nb::Pop3Client c;
    c.addCaCertificates(pop.caCertificates());
    c.setHostName(pop.hostAndPort());
    c.setUserName(user);
    c.setPassword(user + "pw");
    Run r;
    QElapsedTimer t;
    const double cpu0 = cpuSeconds();
    t.start();
    c.logIn();
    if (c.resultCode() != 0) {
        std::fprintf(stderr, "log-in failed: %s\n", qPrintable(c.lastError()));
        std::exit(1);
    }
    const int n = c.messageCount();
    for (int j = 1; j <= n; ++j) {
        c.retrieveMessage(static_cast<int16_t>(j));
        if (c.resultCode() != 0)
            continue;
        c.parseMessage();
        const QString id = c.messageId();
        if (id.isEmpty() || known.contains(id))
            continue;
        c.sender();
        c.subject();
        c.date();
        c.body();
        c.size();
        known.insert(id);
        ++r.retrieved;
    }
    c.quit();
    r.seconds = t.nsecsElapsed() / 1e9;
    r.cpu = cpuSeconds() - cpu0;
    const auto after = pop.waitForSessions(before.sessions + 1, user);
    r.bytes = after.bytesOut - before.bytesOut;
    return r;
}

Run poplibCheck(nbtest::DovecotServer& pop, const QString& user, const QSet<QString>& known)
{
    const auto before = pop.waitForSessions(0, user);
    QTemporaryFile knownFile;
    knownFile.open();
    for (const QString& id : known)
        knownFile.write(id.toLatin1() + "\n");
    knownFile.flush();
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("python3"), {QStringLiteral(NB_POPLIB_SCRIPT), QStringLiteral("127.0.0.1"),
                                        QString::number(pop.port()), user, user + "pw", pop.certificatePath(),
                                        knownFile.fileName()});
    if (!p.waitForFinished(300000) || p.exitCode() != 0) {
        std::fprintf(stderr, "poplib client failed\n");
        std::exit(1);
    }
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    Run r;
    r.seconds = o.value("seconds").toDouble();
    r.retrieved = o.value("retrieved").toInt();
    const auto after = pop.waitForSessions(before.sessions + 1, user);
    r.bytes = after.bytesOut - before.bytesOut;
    return r;
}

Run median(QList<Run> runs)
{
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    return runs.at(runs.size() / 2);
}

void report(const char* title, const QList<Run>& oursRuns, const QList<Run>& refRuns, qint64 mailboxBytes)
{
    const Run ours = median(oursRuns), ref = median(refRuns);
    std::printf("%s\n", title);
    std::printf("  rounds (s), ours:");
    for (const Run& r : oursRuns)
        std::printf(" %.3f", r.seconds);
    std::printf("; poplib:");
    for (const Run& r : refRuns)
        std::printf(" %.3f", r.seconds);
    std::printf("\n");
    std::printf("  %-8s %9.3f s %12lld bytes moved  (%d messages fetched; %.3f s CPU)\n", "ours", ours.seconds,
                static_cast<long long>(ours.bytes), ours.retrieved, ours.cpu);
    std::printf("  %-8s %9.3f s %12lld bytes moved  (%d messages fetched)\n", "poplib", ref.seconds,
                static_cast<long long>(ref.bytes), ref.retrieved);
    std::printf("  ratio ours/poplib: time %.2f, bytes %.3f; bytes moved / mailbox %.4f %%\n",
                ours.seconds / ref.seconds, ref.bytes ? double(ours.bytes) / double(ref.bytes) : 0.0,
                100.0 * double(ours.bytes) / double(mailboxBytes));
}

qint64 statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        Rounds = std::max(1, atoi(argv[1]));
    setvbuf(stdout, nullptr, _IONBF, 0);
    nbtest::DovecotServer pop;
    pop.addUser("first", "firstpw");
    pop.addUser("recheck", "recheckpw");
    pop.addUser("big", "bigpw");

    QList<QByteArray> thousand, fiveThousand;
    qint64 thousandBytes = 0, fiveThousandBytes = 0;
    for (int i = 0; i < 1000; ++i) {
        thousand << makeMessage(i);
        thousandBytes += thousand.last().size();
    }
    for (int i = 0; i < 5000; ++i) {
        fiveThousand << makeMessage(i);
        fiveThousandBytes += fiveThousand.last().size();
    }
    pop.addMessages("first", thousand);
    pop.addMessages("recheck", fiveThousand);

    QByteArray attachment;
    const QByteArray b64 = QByteArray(57, '\x5a').toBase64() + "\r\n";
    while (attachment.size() < 50 * 1024 * 1024)
        attachment += b64;
    pop.addMessage("big", "From: big@example.org\r\nSubject: big\r\nMIME-Version: 1.0\r\n"
                          "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n"
                          "see attachment\r\n--b\r\nContent-Type: application/octet-stream\r\n"
                          "Content-Transfer-Encoding: base64\r\n\r\n"
                          + attachment + "--b--\r\n");
    attachment.clear();
    attachment.squeeze();
    thousand.clear();
    fiveThousand.clear();

    if (!pop.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(pop.errorText()));
        return 1;
    }
    std::printf("dovecot on 127.0.0.1:%u (STLS); %d rounds each, medians shown\n\n", pop.port(), Rounds);

    // Let dovecot index the mailboxes before anything is timed.
    {
        QSet<QString> warm;
        ourCheck(pop, "recheck", warm);
        warm.clear();
        ourCheck(pop, "first", warm);
    }

    QList<Run> oursA, refA;
    for (int i = 0; i < Rounds; ++i) {
        QSet<QString> none;
        oursA << ourCheck(pop, "first", none);
        refA << poplibCheck(pop, "first", {});
    }
    report("(a) first check, 1,000 new messages", oursA, refA, thousandBytes);

    QSet<QString> known;
    ourCheck(pop, "recheck", known);
    QList<Run> oursB, refB;
    for (int i = 0; i < Rounds; ++i) {
        QSet<QString> k = known;
        oursB << ourCheck(pop, "recheck", k);
        refB << poplibCheck(pop, "recheck", known);
    }
    std::printf("\n");
    report("(b) re-check, unchanged 5,000-message mailbox", oursB, refB, fiveThousandBytes);

    // (c) Peak resident memory while one message with a 50 MB attachment streams in.
    nb::Pop3Client c;
    c.addCaCertificates(pop.caCertificates());
    c.setHostName(pop.hostAndPort());
    c.setUserName("big");
    c.setPassword("bigpw");
    c.logIn();
    c.retrieveMessage(1);
    c.parseMessage();
    c.messageId();
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5"); // resets the peak to the current resident size
        clear.close();
    }
    const qint64 rssBefore = statusKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    const QString body = c.body();
    const double seconds = t.nsecsElapsed() / 1e9;
    const qint64 peak = statusKb("VmHWM:");
    const qint64 size = c.size();
    c.quit();
    std::printf("\n(c) one message of %.1f MB with a 50 MB attachment: read in %.3f s, body \"%s\"\n",
                size / 1048576.0, seconds, qPrintable(body));
    std::printf("  peak resident memory rose by %.2f MB (%lld -> %lld kB)\n", (peak - rssBefore) / 1024.0,
                static_cast<long long>(rssBefore), static_cast<long long>(peak));

    const Run a = median(oursA), ra = median(refA), b = median(oursB), rb = median(refB);
    std::printf("\nGoals: (a) time <= 1.0x poplib: %s (%.2f); (b) bytes < 1 %% of mailbox: %s (%.4f %%), "
                "time <= 1.2x poplib: %s (%.2f); (c) peak rise < 5 MB: %s (%.2f MB)\n",
                a.seconds <= ra.seconds ? "met" : "MISSED", a.seconds / ra.seconds,
                b.bytes < fiveThousandBytes / 100 ? "met" : "MISSED", 100.0 * double(b.bytes) / double(fiveThousandBytes),
                b.seconds <= 1.2 * rb.seconds ? "met" : "MISSED", b.seconds / rb.seconds,
                peak - rssBefore < 5 * 1024 ? "met" : "MISSED", (peak - rssBefore) / 1024.0);
    return 0;
}
