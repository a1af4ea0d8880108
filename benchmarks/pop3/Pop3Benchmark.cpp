// The program's own mail check against Python's poplib, side by side on one
// dovecot behind a delaying relay (benchmarks/pop3/delay_proxy.py) that
// plays a real link of 20 ms and 50 ms round trip and counts the bytes on the
// socket (greeting, CAPA, STLS, TLS, log-in and all) and the round trips.
//
//   bench_pop3 [ROUNDS] [--quick] [--only first|recheck|attach]
//
// Each round runs ours, then poplib, each in a fresh process (so each peak
// memory is its own), and the ratio is taken pair by pair; the medians of
// those ratios are printed against the goals.
//
//   bench_pop3 --check SERVER USER PASSWORD UIDS_FILE|-
// is one check of the program in this process (used by the rounds): the
// account walk over the known-ID list (the UIDs in the file are known), the
// new-message rows, a JSON line with the time and the peak memory.
#include "app/mail/KnownMessageIds.h"
#include "app/mail/MailCheck.h"
#include "app/program/Program.h"
#include "app/program/ProgramExit.h"
#include "app/tray/TrayWindow.h"
#include "app/windows/SettingsWindow.h"
#include "platform/agent/AgentControl.h"
#include "platform/net/InternetConnection.h"
#include "platform/pop3/Pop3Client.h"
#include "platform/pop3/Pop3Control.h"
#include "platform/tray/NotificationArea.h"
#include "runtime/component/TemporaryComponentRegistry.h"
#include "tests/support/DovecotServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// ---- one check of the program, in this process ----------------------------

class QuietArea : public nb::NotificationArea
{
public:
    // Reports success for every request without a desktop tray behind it, so the run does not
    // depend on one being there.
    bool Shell_NotifyIcon(uint32_t, const nb::NotifyIconData&) override { return true; }
};

// Gives the same answer on every call, a LAN connection, so the state of the machine's real
// network does not enter the measurement.
class Online : public nb::InternetConnection
{
public:
    bool connectedState(int32_t& flags, QString& name) override
    {
        flags = Lan;
        name = QStringLiteral("bench");
        return true;
    }
};

// Unlike a search for the bare name, this cuts the line by the length of the key, so the key has
// to include the colon: with "VmHWM:" the rest of "VmHWM:   51200 kB" trims to "51200 kB" and
// yields 51200, while "VmHWM" would leave the colon in front and yield 0.
qint64 statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Takes the arguments after "--check" by position: server, user, password, UID file or "-", and
// optionally the server's direct address for the warm-up session. The first four are read without
// a size test, so the caller has to make sure they are there, as main does.
int runCheck(const QStringList& a)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + home.path() + "/no-bus").toUtf8());
    nb::TemporaryComponentRegistry registry;
    registry.registerLibraries(QCoreApplication::applicationDirPath(), {"glimmet", "zephcase"});
    // These locals are handed to the program by address and must outlive it, which is why they are
    // declared first and the program is reset before the function returns.
    QuietArea area;
    Online online;
    Program::Options o;
    o.area = &area;
    o.connection = &online;
    o.makeAgent = [] { return std::unique_ptr<nb::AgentControl>(); };
    o.showSplash = [] {};
    o.showHelp = [] {};
    o.instanceFolder = home.path() + "/instance";
    auto program = std::make_unique<Program>(o);
    // Replaced by an empty function so that this process goes on to print its result and leaves
    // through main.
    program->Exit().EndProcess = [] {};
    program->Forms.Settings();
    program->Forms.Tray()->InitSystemTray();
    program->State.SmartCheck = false;
    Account account;
    account.Description = a.at(1);
    account.Server = a.at(0);
    account.Username = a.at(1);
    account.Password = a.at(2);
    account.Include = 1;
    program->State.Accounts.Add(account);
    if (a.at(3) != "-") {
        QFile uids(a.at(3));
        if (uids.open(QIODevice::ReadOnly)) {
            // The keys are built from the account, so it has to be filled in first, with the same
            // values the check will use. The UID file ends each entry with a newline, so "a\nb\n"
            // splits into "a", "b" and an empty piece, which is skipped.
            for (const QByteArray& uid : uids.readAll().split('\n'))
                if (!uid.isEmpty())
                    KnownMessageIds::Add(program->State, MailCheck::MessageKey(account, QString::fromLatin1(uid)));
        }
    }
    program->Forms.Settings()->POP3->setTimeout(60);
    // The TLS library and the trust store load once per process, not once per
    // check (poplib's interpreter has loaded its own before its clock starts):
    // the control has one session straight to the server first, outside the
    // relay.
    if (a.size() > 4) {
        // This session uses the address of the server itself because the relay reports each
        // connection it closes: a warm-up through the relay would be taken for the measured
        // session by Link::nextSession.
        nb::Pop3Control* pop3 = program->Forms.Settings()->POP3;
        pop3->setHostName(a.at(4));
        pop3->setUserName(a.at(1));
        pop3->setPassword(a.at(2));
        pop3->logIn();
        pop3->quit();
    }
    // The clock covers CheckMail alone. Building the program, loading the known IDs and the
    // warm-up session are all over by now.
    QElapsedTimer t;
    t.start();
    program->Check().CheckMail();
    const double seconds = t.nsecsElapsed() / 1e9;
    // The time is that of the check, but the peak is that of the whole process so far, start-up
    // and warm-up included. The object is printed compactly on one line because runJson parses
    // just the last line of the output.
    const QJsonObject out{{"seconds", seconds},
                          {"listed", program->State.NewMessages.Count()},
                          {"tray", program->State.TrayState},
                          {"peak_kb", statusKb("VmHWM:")}};
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    program->State.Exiting = true;
    program.reset();
    return 0;
}

// ---- the rounds -------------------------------------------------------------

QByteArray makeMessage(int i)
{
    QByteArray body;
    const QByteArray line = "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
                            + QByteArray::number(i) + "\r\n";
    // The minimum body size runs from 2500 bytes (i = 0) to 4300 (i = 6) and then starts again. It
    // depends on i alone, so mailboxes of different sizes begin with the same messages.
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

// The attachment must end in CRLF, since the closing "--b--" is appended straight to it and a MIME
// boundary has to start a line. The boundary "b" cannot occur inside the base64 lines, which
// contain no hyphens.
QByteArray attachmentMessage(int i, const QByteArray& attachment)
{
    return "From: Reports <reports@example.org>\r\nTo: reader@example.org\r\n"
           "Subject: Report " + QByteArray::number(i) + "\r\nDate: Mon, 14 Dec 2026 08:00:00 +0100\r\n"
           "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
           "--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nThe report is attached.\r\nRegards\r\n"
           "--b\r\nContent-Type: application/pdf; name=report.pdf\r\nContent-Disposition: attachment; "
           "filename=report.pdf\r\nContent-Transfer-Encoding: base64\r\n\r\n" + attachment + "--b--\r\n";
}

// The non-zero status matters for a "--check" child too: runJson in the parent sees it and stops
// the whole benchmark instead of counting a failed run.
[[noreturn]] void die(const QString& why)
{
    std::fprintf(stderr, "bench_pop3: %s\n", qPrintable(why));
    std::exit(1);
}

// One delaying relay process.
class Link
{
public:
    // The relay's first output line is the port it listens on, and the constructor blocks up to 10
    // seconds for it. Everything the relay prints later is one JSON line per closed connection.
    // Its error output is forwarded, so it never mixes with the lines parsed here.
    Link(quint16 target, int rttMs) : m_rtt(rttMs)
    {
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proc.start("python3", {NB_DELAY_PROXY, QString::number(target), QString::number(rttMs)});
        if (!m_proc.waitForReadyRead(10000))
            die("the delaying relay did not start");
        m_port = m_proc.readLine().trimmed().toUShort();
    }
    ~Link()
    {
        m_proc.kill();
        m_proc.waitForFinished(3000);
    }
    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    quint16 port() const { return m_port; }
    int rtt() const { return m_rtt; }
    // Forgets what the relay reported so far (call before a session).
    void drain()
    {
        // The short wait lets a report still on its way arrive, so that it is not mistaken for the
        // next session's. It costs up to 200 ms per run, outside the time the child process
        // measures.
        m_proc.waitForReadyRead(200);
        while (m_proc.canReadLine())
            m_proc.readLine();
    }
    // What the relay counted for the next connection that closed.
    QJsonObject nextSession()
    {
        // Blocks until a complete, non-empty line is there. Each wait may take 60 seconds; if
        // nothing arrives in that time the benchmark ends, because a run without its byte count
        // cannot be paired.
        for (;;) {
            while (!m_proc.canReadLine())
                if (!m_proc.waitForReadyRead(60000))
                    die("the relay reported no session");
            const QByteArray line = m_proc.readLine().trimmed();
            if (!line.isEmpty())
                return QJsonDocument::fromJson(line).object();
        }
    }

private:
    QProcess m_proc;
    quint16 m_port = 0;
    int m_rtt;
};

// One measured check by either client. The bytes are the sum of both directions at the relay,
// while time and peak memory are what the client process reported about itself.
struct Run
{
    double seconds = 0;
    qint64 bytes = 0;
    int roundTrips = 0;
    qint64 peakKb = 0;
    // Listed new messages for the program, retrieved messages for poplib. It is printed so that a
    // reader can see both did the expected amount of work.
    int fetched = 0;
};

// Runs one child to its end, with a limit of an hour, and returns the JSON object it printed. A
// timeout or non-zero exit status ends the benchmark.
QJsonObject runJson(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForFinished(3600 * 1000) || p.exitCode() != 0)
        die(program + " failed");
    QByteArray out = p.readAllStandardOutput().trimmed();
    // Keeps the text after the last newline, so earlier output of the child does no harm. With a
    // single line lastIndexOf gives -1, the cut starts at 0 and the whole text stays.
    out = out.mid(out.lastIndexOf('\n') + 1);
    return QJsonDocument::fromJson(out).object();
}

// Both methods follow the same order: drain the relay's old reports, run the client to its end,
// then read the one report that belongs to it. Runs must not overlap on one Link, because a report
// is matched to its client by order alone.
struct Bench
{
    nbtest::DovecotServer& pop;
    QProcessEnvironment env;
    QString self;

    Run ours(Link& link, const QString& user, const QString& uidsFile)
    {
        link.drain();
        // The check goes through the relay, and the last argument is the server's own address for
        // the unmeasured warm-up. The password is the user name plus "pw", the rule main follows
        // when it adds the users.
        const QJsonObject o =
            runJson(self, {"--check", link.server(), user, user + "pw", uidsFile, pop.hostAndPort()}, env);
        const QJsonObject s = link.nextSession();
        return {o["seconds"].toDouble(), s["up"].toInteger() + s["down"].toInteger(), s["round_trips"].toInt(),
                o["peak_kb"].toInteger(), o["listed"].toInt()};
    }
    Run poplib(Link& link, const QString& user, const QString& uidsFile)
    {
        link.drain();
        QStringList args{NB_POPLIB_SCRIPT, "127.0.0.1", QString::number(link.port()), user, user + "pw",
                         pop.certificatePath()};
        // The script gets the UID file as an optional last argument, so "-" for "nothing known" is
        // turned into leaving it out.
        if (uidsFile != "-")
            args << uidsFile;
        const QJsonObject o = runJson("python3", args, env);
        const QJsonObject s = link.nextSession();
        return {o["seconds"].toDouble(), s["up"].toInteger() + s["down"].toInteger(), s["round_trips"].toInt(),
                o["peak_kb"].toInteger(), o["retrieved"].toInt()};
    }
};

// Takes its list by value because it sorts it. With an even count it returns the upper of the two
// middle values: of 6 sorted values it picks index 3. An empty list gives 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// Entry i of both lists comes from the same round, and the ratios rely on that: the lists must
// grow together and have the same length.
struct Pairs
{
    QList<Run> ours, ref;
    double timeRatio() const
    {
        QList<double> r;
        for (qsizetype i = 0; i < ours.size(); ++i)
            r << ours[i].seconds / ref[i].seconds;
        return median(r);
    }
    double byteRatio() const
    {
        QList<double> r;
        // The casts keep this from being an integer division, in which 50,000 of 1,000,000 bytes
        // would come out as 0 instead of 0.05.
        for (qsizetype i = 0; i < ours.size(); ++i)
            r << double(ours[i].bytes) / double(ref[i].bytes);
        return median(r);
    }
};

void report(const QString& title, const Pairs& p)
{
    // Takes a pointer to a member of Run, so one lambda serves the double and the integer fields.
    // These are medians of each side on its own, so dividing the two printed times need not give
    // the median pair ratio.
    const auto med = [](const QList<Run>& runs, auto field) {
        QList<double> v;
        for (const Run& r : runs)
            v << double(r.*field);
        return median(v);
    };
    std::printf("%s\n", qPrintable(title));
    std::printf("  pair ratios (time ours/poplib):");
    for (qsizetype i = 0; i < p.ours.size(); ++i)
        std::printf(" %.3f", p.ours[i].seconds / p.ref[i].seconds);
    std::printf("\n");
    // The fetched count is that of the first run, which needs a non-empty list; main ensures it
    // with at least five rounds.
    for (const auto& [name, runs] : {std::pair{"ours", &p.ours}, std::pair{"poplib", &p.ref}}) {
        std::printf("  %-7s median %8.3f s  %11.0f bytes  %6.0f round trips  peak %7.1f MB  (%d fetched)\n", name,
                    med(*runs, &Run::seconds), med(*runs, &Run::bytes), med(*runs, &Run::roundTrips),
                    med(*runs, &Run::peakKb) / 1024.0, runs->first().fetched);
    }
    std::printf("  median pair ratio: time %.3f, bytes %.4f\n", p.timeRatio(), p.byteRatio());
}

// Every UID of a mailbox, from a direct session (also lets dovecot index it).
QString uidsOf(nbtest::DovecotServer& pop, const QString& user, QTemporaryDir& dir)
{
    // Talks to the server directly, before a relay exists, so nothing of this is counted. The file
    // has one UID per line, the format runCheck splits again.
    nb::Pop3Client c;
    c.addCaCertificates(pop.caCertificates());
    c.setTimeout(60);
    c.setHostName(pop.hostAndPort());
    c.setUserName(user);
    c.setPassword(user + "pw");
    c.logIn();
    if (c.resultCode() != 0)
        die("log-in failed: " + c.lastError());
    QByteArray text;
    const int32_t n = c.messageCount();
    // POP3 numbers messages from 1, so the loop runs to n inclusive.
    for (int32_t j = 1; j <= n; ++j) {
        c.retrieveMessageNumber(j);
        c.parseMessage();
        text += c.messageId().toLatin1() + "\n";
    }
    c.quit();
    const QString path = dir.path() + "/" + user + ".uids";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    // Decided before any application object is made, because a process may have just one: the
    // check needs a QApplication on the offscreen platform, chosen before its construction, while
    // the rounds need a QCoreApplication.
    if (argc > 1 && QByteArray(argv[1]) == "--check") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        // Drops the program name and "--check", so index 0 is SERVER.
        QStringList a = app.arguments().mid(2);
        if (a.size() < 4)
            die("--check SERVER USER PASSWORD UIDS_FILE|-");
        return runCheck(a);
    }
    QCoreApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IONBF, 0);
    int rounds = 5;
    bool quick = false;
    QString only;
    const QStringList args = app.arguments().mid(1);
    // Whatever is not a known option is read as the number of rounds. Five is the minimum: "3"
    // gives 5, "12" gives 12, and text that is no number converts to 0 and gives 5 as well.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == "--quick")
            quick = true;
        else if (args[i] == "--only" && i + 1 < args.size())
            only = args[++i];
        else
            rounds = std::max(5, args[i].toInt());
    }
    const auto wanted = [&](const char* kind) { return only.isEmpty() || only == QLatin1String(kind); };
    // poplib's first check costs a round trip per message: at 50 ms 10,000
    // messages take over eight minutes a round, so first checks stop at 1,000
    // (and at 100 with --quick); re-checks cost a few round trips at any size.
    const QList<int> firstSizes = quick ? QList<int>{100} : QList<int>{100, 1000};
    const QList<int> recheckSizes = quick ? QList<int>{100, 10000} : QList<int>{100, 1000, 10000, 40000};
    const int attachmentCount = quick ? 50 : 200;

    nbtest::DovecotServer pop;
    std::map<int, QString> users;
    for (const int n : recheckSizes) {
        const QString user = QStringLiteral("box%1").arg(n);
        users[n] = user;
        pop.addUser(user, user + "pw");
        QList<QByteArray> box;
        box.reserve(n);
        for (int i = 0; i < n; ++i)
            box << makeMessage(i);
        pop.addMessages(user, box);
    }
    // A first check and a re-check of the same size share one mailbox. They can, because what
    // counts as known comes from the UID file passed to each run.
    for (const int n : firstSizes) {
        if (users.count(n) == 0) {
            const QString user = QStringLiteral("box%1").arg(n);
            users[n] = user;
            pop.addUser(user, user + "pw");
            QList<QByteArray> box;
            for (int i = 0; i < n; ++i)
                box << makeMessage(i);
            pop.addMessages(user, box);
        }
    }
    pop.addUser("attach", "attachpw");
    {
        QByteArray attachment;
        // 57 bytes encode to exactly 76 base64 characters without padding, 78 bytes with the CRLF.
        // The loop stops after 13,444 lines, at 1,048,632 bytes, just over 1 MB.
        const QByteArray b64 = QByteArray(57, '\x5a').toBase64() + "\r\n";
        while (attachment.size() < 1024 * 1024)
            attachment += b64;
        for (int i = 0; i < attachmentCount; ++i)
            pop.addMessage("attach", attachmentMessage(i, attachment));
    }
    if (!pop.start())
        die(pop.errorText());

    QTemporaryDir scratch;
    std::map<QString, QString> uids;
    // Done for every mailbox before the first measurement, so that neither client pays for
    // dovecot's indexing.
    for (const auto& [n, user] : users)
        uids[user] = uidsOf(pop, user, scratch);
    uids["attach"] = uidsOf(pop, "attach", scratch);

    // A copy of this process's environment plus the server's certificate, so that the children
    // accept the STLS connection.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SSL_CERT_FILE", pop.certificatePath());
    env.insert("XDG_RUNTIME_DIR", scratch.path());
    Bench bench{pop, env, QCoreApplication::applicationFilePath()};
    std::printf("dovecot on 127.0.0.1:%u (STLS); %d pairs per case, ours then poplib, each in a fresh process\n",
                pop.port(), rounds);

    // Filled only by the cases a goal is defined for, at 20 ms. A case left out by --only or
    // --quick has no entry here.
    std::map<QString, double> goals;
    for (const int rtt : {20, 50}) {
        // One relay serves all cases of a round-trip time; its destructor ends the process before
        // the next one starts.
        Link link(pop.port(), rtt);
        std::printf("\n=== %d ms round trip ===\n", rtt);
        for (const int n : firstSizes) {
            if (!wanted("first"))
                break;
            Pairs p;
            for (int i = 0; i < rounds; ++i) {
                p.ours << bench.ours(link, users[n], "-");
                p.ref << bench.poplib(link, users[n], "-");
            }
            report(QStringLiteral("first check, %1 new messages (poplib: UIDL + RETR of each)").arg(n), p);
            // With --quick the largest first check has 100 messages, so this goal stays
            // unmeasured, whereas the 10,000-message re-check runs in both modes.
            if (rtt == 20 && n == 1000)
                goals["first"] = p.timeRatio();
        }
        for (const int n : recheckSizes) {
            if (!wanted("recheck"))
                break;
            Pairs p;
            for (int i = 0; i < rounds; ++i) {
                p.ours << bench.ours(link, users[n], uids[users[n]]);
                p.ref << bench.poplib(link, users[n], uids[users[n]]);
            }
            report(QStringLiteral("re-check, unchanged %1-message mailbox (poplib: UIDL only)").arg(n), p);
            if (rtt == 20 && n == 10000)
                goals["recheck"] = p.timeRatio();
        }
        // Judged by bytes, not time, so one round-trip time is enough.
        if (rtt == 20 && wanted("attach")) {
            Pairs p;
            for (int i = 0; i < rounds; ++i) {
                p.ours << bench.ours(link, "attach", "-");
                p.ref << bench.poplib(link, "attach", "-");
            }
            report(QStringLiteral("first check, %1 new messages with a 1 MB attachment each").arg(attachmentCount), p);
            goals["attach"] = p.byteRatio();
        }
    }

    std::printf("\nGoals (median pair ratios at 20 ms round trip):\n");
    const auto goal = [&](const char* key, const char* text, double limit) {
        // Tested with count first, because goals[key] would insert a 0 for a missing case, and 0
        // is below every limit and would print as met.
        if (goals.count(key) == 0) {
            std::printf("  %-62s not measured (see sizes)\n", text);
            return;
        }
        std::printf("  %-62s %.3f <= %.2f: %s\n", text, goals[key], limit, goals[key] <= limit ? "met" : "MISSED");
    };
    goal("first", "first check of 1,000 new messages, time vs UIDL+RETR", 0.3);
    goal("recheck", "re-check of an unchanged 10,000 mailbox, time vs UIDL only", 0.6);
    goal("attach", "1 MB attachment mailbox, first check, bytes", 0.05);
    return 0;
}
