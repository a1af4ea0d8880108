/*
 * Runs the program's time request against a real xinetd and checks that the clock is set to the
 * present. The helper class finds the executable, writes a configuration into the fixture's
 * directory, starts the process and waits until its port answers. Where any of these steps fails,
 * the test is skipped.
 */
#include "ClockSyncFixture.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// xinetd's own TIME service on a free loopback port, as the reference server.
class XinetdTime
{
public:
    explicit XinetdTime(const QString& dir)
    {
        const QString xinetd = QStandardPaths::findExecutable(QStringLiteral("xinetd"), {"/usr/sbin", "/sbin"});
        if (xinetd.isEmpty())
            return;
        {
            // Listening on port 0 makes the system pick a free port. The inner scope closes the
            // probe again, so that xinetd can bind the same number.
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return;
            port = probe.serverPort();
        }
        QFile conf(dir + QStringLiteral("/xinetd.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return;
        conf.write(QStringLiteral("service time\n{\n  type = INTERNAL UNLISTED\n  id = time-stream\n"
                                  "  socket_type = stream\n  protocol = tcp\n  user = nobody\n  wait = no\n"
                                  "  port = %1\n  bind = 127.0.0.1\n}\n")
                       .arg(port)
                       .toUtf8());
        conf.close();
        process.setProgram(xinetd);
        process.setArguments({"-filelog", dir + "/xd.log", "-f", conf.fileName(), "-pidfile", dir + "/xinetd.pid",
                              "-dontfork", "-stayalive"});
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start();
        if (!process.waitForStarted(5000))
            return;
        // A started process need not be listening yet, so connections are tried until one succeeds
        // or five seconds have passed. An early return above leaves `ready` false.
        ready = QTest::qWaitFor([&] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            return probe.waitForConnected(100);
        }, 5000);
    }
    ~XinetdTime()
    {
        // With -dontfork the service stays in this process, so killing it ends the server; waiting
        // lets it finish before the QProcess is destroyed.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    QProcess process;
    quint16 port = 0;
    bool ready = false;
};

TEST_F(ClockSyncFixture, XinetdTimeServiceSetsTheClockToNow)
{
    XinetdTime server(home.path());
    if (!server.ready)
        GTEST_SKIP() << "xinetd's time service did not come up";
    useInternet(QStringLiteral("127.0.0.1"));
    const QDateTime before = QDateTime::currentDateTimeUtc();
    clock->now = before; // the recording clock reads as the real one
    TimeSync::SyncWithTimeServer(*form, server.port);
    ASSERT_TRUE(waitForRequestEnd());
    ASSERT_EQ(clock->sets.size(), 1);
    // The TIME protocol carries whole seconds and the request itself takes a moment, hence the
    // margin of 3 seconds.
    EXPECT_LE(qAbs(clock->sets.first().secsTo(before)), 3);
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
