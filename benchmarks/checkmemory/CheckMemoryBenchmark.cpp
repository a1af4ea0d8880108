// The program's first mail check of many large new messages, through its own
// check (MailCheck with the real POP3 control) against dovecot: what the
// process holds at its peak, and after, per message.
#include "app/mail/MailCheck.h"
#include "app/program/Program.h"
#include "app/tray/TrayWindow.h"
#include "app/windows/SettingsWindow.h"
#include "platform/agent/AgentControl.h"
#include "platform/net/InternetConnection.h"
#include "platform/tray/NotificationArea.h"
#include "runtime/component/TemporaryComponentRegistry.h"
#include "tests/support/DovecotServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Fills one mailbox with generated messages, starts the mail server, builds a program instance
// around a fixed connection, a silent tray area and no agent, and times a single CheckMail on it.
// The memory figures are the kernel's counters for this process, read around that call, so the
// peak also covers what was allocated before it. Environment variables and settings paths are
// redirected before the program is built, since it would otherwise pick up the real ones. The exit
// status tells a script whether the list was complete and the peak within its limit.
class Online : public nb::InternetConnection
{
public:
    bool connectedState(int32_t& flags, QString& name) override
    {
        flags = Lan;
        name = QStringLiteral("benchmark");
        return true;
    }
};

class SilentArea : public nb::NotificationArea
{
public:
    bool Shell_NotifyIcon(uint32_t, const nb::NotifyIconData&) override { return true; }
};

// kB of a line of /proc/self/status ("VmHWM", "VmRSS").
long statusKb(const char* key)
{
    // Read in one go because files under /proc report a size of 0, which makes QFile::atEnd()
    // useless as a loop condition. A line such as "VmRSS:   51200 kB" is cut after the colon,
    // trimmed to "51200 kB" and split at the space, giving 51200. Without a matching line the
    // result is -1.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

QByteArray largeMessage(int i, int megabytes)
{
    QByteArray body;
    const QByteArray line = "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
                            "incididunt ut labore " + QByteArray::number(i) + "\r\n";
    // Whole lines are added until the size is reached, so the body ends in CRLF and overshoots by
    // less than one line, which the extra line.size() has room for.
    body.reserve(megabytes * 1024 * 1024 + line.size());
    while (body.size() < megabytes * 1024 * 1024)
        body += line;
    return "From: \"Sender " + QByteArray::number(i % 50) + "\" <sender@example.org>\r\n"
           "To: reader@example.org\r\nSubject: Large message " + QByteArray::number(i) + "\r\n"
           "Date: Mon, 14 Dec 2026 08:00:00 +0100\r\nMessage-ID: <" + QByteArray::number(i) + "@bench.example.org>\r\n"
           "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    const int messages = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int megabytes = argc > 2 ? std::atoi(argv[2]) : 1;

    // A user of its own: nothing of the real user's settings is read or written.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + home.path() + "/no-bus").toUtf8());

    nbtest::DovecotServer pop;
    pop.addUser(QStringLiteral("bench"), QStringLiteral("benchpw"));
    std::printf("writing %d messages of %d MB...\n", messages, megabytes);
    std::fflush(stdout);
    // Batches of 100 limit what this process holds: at 1 MB a message, a batch is about 100 MB and
    // goes out of scope before the next is built. VmHWM is the highest resident size since the
    // process started, so building 2000 messages at once would put about 2000 MB into the figure
    // meant for the check.
    for (int start = 0; start < messages; start += 100) {
        QList<QByteArray> batch;
        for (int i = start; i < std::min(messages, start + 100); ++i)
            batch << largeMessage(i, megabytes);
        pop.addMessages(QStringLiteral("bench"), batch);
    }
    if (!pop.start()) {
        std::fprintf(stderr, "dovecot did not start: %s\n", qPrintable(pop.errorText()));
        return 1;
    }
    // The program trusts the server's certificate as a system CA.
    qputenv("SSL_CERT_FILE", pop.certificatePath().toUtf8());

    QApplication app(argc, argv);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path() + "/qt");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path() + "/qt");
    nb::TemporaryComponentRegistry registry;
    registry.registerLibraries(QCoreApplication::applicationDirPath(), {"glimmet", "zephcase"});
    Online online;
    SilentArea area;
    Program::Options o;
    o.area = &area;
    o.connection = &online;
    o.makeAgent = [] { return std::unique_ptr<nb::AgentControl>(); }; // no character: only the check
    o.showSplash = [] {};
    o.showHelp = [] {};
    o.instanceFolder = home.path() + "/instance";
    // The options point at locals, so the program is declared after registry, online and area and
    // is destroyed before them.
    auto program = std::make_unique<Program>(o);
    program->Forms.Settings();
    program->Forms.Tray()->InitSystemTray();
    Account account;
    account.Description = QStringLiteral("bench account");
    account.Server = pop.hostAndPort();
    account.Username = QStringLiteral("bench");
    account.Password = QStringLiteral("benchpw");
    account.Include = 1;
    program->State.Accounts.Add(account);

    // Taken with the program set up, so the growth per message leaves out what start-up needs.
    const long before = statusKb("VmRSS");
    QElapsedTimer t;
    t.start();
    program->Check().CheckMail();
    const double seconds = t.elapsed() / 1000.0;
    const long peak = statusKb("VmHWM");
    const long after = statusKb("VmRSS");
    const int listed = program->State.NewMessages.Count();
    std::printf("first check: %d of %d new messages of %d MB listed in %.1f s\n", listed, messages, megabytes,
                seconds);
    std::printf("RSS before the check: %.1f MB\n", before / 1024.0);
    std::printf("peak RSS after the check: %.1f MB (goal: below 300 MB)\n", peak / 1024.0);
    std::printf("RSS after the check: %.1f MB, %.1f KB more per listed message\n", after / 1024.0,
                listed ? (after - before) / double(listed) : 0.0);
    // The counters are in kB, so the limit is 307200. Status 2 means an incomplete list or too
    // high a peak; 1 is kept for a server that did not start.
    return listed == messages && peak < 300 * 1024 ? 0 : 2;
}
