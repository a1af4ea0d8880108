/*
 * Checks setting and reading the Linux system clock against a fake timedated. Each bus test starts
 * a D-Bus daemon, registers an object on it under timedated's name, and builds a clock that
 * connects to that daemon's address. A request travels from setUtc over the bus to handleMessage,
 * which records it and may reply; the outcome comes back through the callback while the Qt event
 * loop runs. The remaining tests need no daemon: they check failures reported before setUtc
 * returns, and the reading of the current instant.
 */
#include "platform/clock/LinuxSystemClock.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <ctime>

namespace {

// A D-Bus daemon of the test's own, so nothing reaches the machine's timedated.
class PrivateBus
{
public:
    // The daemon prints its address to file descriptor 1, its standard output, so the first line
    // read is what clients connect to. If the program cannot start, or prints nothing within about
    // ten seconds, address stays empty and SetUp stops the test.
    PrivateBus()
    {
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                               QStringLiteral("--print-address=1")});
        m_daemon.start();
        if (!m_daemon.waitForStarted(5000))
            return;
        QElapsedTimer t;
        t.start();
        while (!m_daemon.canReadLine() && t.elapsed() < 10000)
            m_daemon.waitForReadyRead(200);
        address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    // Waiting after the kill lets the process end before its QProcess is destroyed.
    ~PrivateBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    QString address;

private:
    QProcess m_daemon;
};

// What answers SetTime in timedated's place: it accepts, refuses like polkit
// does, or never answers (a password prompt left open).
class StandInTimedated : public QDBusVirtualObject
{
public:
    enum class Answer { Accept, Refuse, Never };

    QString introspect(const QString&) const override { return {}; }
    // Returning true tells Qt the message is dealt with, even under Never, where no reply is sent
    // and the caller waits until its own time-out. For another interface or method it returns
    // false, and Qt answers with an error.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.timedate1")
            || message.member() != QLatin1String("SetTime"))
            return false;
        // The request is recorded before the answer is chosen, so a test can see that it arrived
        // even when nothing replies.
        calls << message.arguments();
        interactive << message.isInteractiveAuthorizationAllowed();
        switch (answer) {
        case Answer::Accept:
            connection.send(message.createReply());
            break;
        case Answer::Refuse:
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                                     QStringLiteral("Permission denied")));
            break;
        case Answer::Never:
            break;
        }
        return true;
    }

    Answer answer = Answer::Accept;
    QList<QVariantList> calls;
    QList<bool> interactive;
};

class TimedatedClock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
        service = QDBusConnection::connectToBus(bus.address, QStringLiteral("stand-in-timedated"));
        ASSERT_TRUE(service.isConnected());
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.timedate1")));
        ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/timedate1"), &timedated));
    }
    void TearDown() override
    {
        service.unregisterObject(QStringLiteral("/org/freedesktop/timedate1"));
        // Qt closes a named connection only when no QDBusConnection object refers to it any more,
        // so the member lets go of it before the name is dropped. The next test can then open the
        // same name on its own daemon.
        service = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(QStringLiteral("stand-in-timedated"));
    }

    // The clock as the program makes it, but on the private bus and never
    // touching the real clock.
    std::unique_ptr<nb::LinuxSystemClock> makeClock(int timeoutMs = 120000)
    {
        nb::LinuxSystemClock::Options o;
        o.busAddress = bus.address;
        o.timeoutMs = timeoutMs;
        o.setDirectly = false;
        return std::make_unique<nb::LinuxSystemClock>(o);
    }

    struct Outcome {
        bool ok = false;
        QString error;
    };

    // Sets the clock and runs the event loop until the outcome; a timer
    // stands for the rest of the program and must keep ticking meanwhile.
    std::optional<Outcome> setAndWait(nb::LinuxSystemClock& clock, const QDateTime& utc, int waitMs, int* ticks,
                                      bool* returnedFirst)
    {
        std::optional<Outcome> outcome;
        QTimer program;
        program.setInterval(10);
        QObject::connect(&program, &QTimer::timeout, [&] { ++*ticks; });
        program.start();
        // No event loop runs between this call and the check after it, so an outcome that is still
        // empty there shows that setUtc returned before reporting.
        clock.setUtc(utc, [&](bool ok, const QString& error) { outcome = Outcome{ok, error}; });
        *returnedFirst = !outcome.has_value();
        (void)QTest::qWaitFor([&] { return outcome.has_value(); }, waitMs);
        return outcome;
    }

    // Members are destroyed in reverse order, so the daemon stops last, after the connection and
    // the object that used it.
    PrivateBus bus;
    QDBusConnection service{QString()};
    StandInTimedated timedated;
};

const QDateTime kInstant(QDate(2024, 2, 6), QTime(6, 15, 28), Qt::UTC);

TEST_F(TimedatedClock, AnAcceptedRequestSetsTheAbsoluteTimeAskingTheUserIfNeeded)
{
    auto clock = makeClock();
    int ticks = 0;
    bool returnedFirst = false;
    const auto outcome = setAndWait(*clock, kInstant, 10000, &ticks, &returnedFirst);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->ok) << outcome->error.toStdString();
    EXPECT_TRUE(returnedFirst) << "the request does not block the caller";
    ASSERT_EQ(timedated.calls.size(), 1);
    // timedated takes microseconds since 1970. kInstant is 1707200128 seconds, sent as
    // 1707200128000000, which needs a 64-bit value.
    EXPECT_EQ(timedated.calls[0].value(0).toLongLong(), kInstant.toMSecsSinceEpoch() * 1000);
    EXPECT_EQ(timedated.calls[0].value(1).toBool(), false) << "absolute, not relative";
    EXPECT_EQ(timedated.calls[0].value(2).toBool(), true) << "interactive";
    // The argument above is read by timedated, while this flag sits in the D-Bus message header.
    // Both are expected to be set.
    EXPECT_TRUE(timedated.interactive[0]) << "the message lets polkit ask the user";
}

TEST_F(TimedatedClock, ARefusalComesBackWithItsReason)
{
    timedated.answer = StandInTimedated::Answer::Refuse;
    auto clock = makeClock();
    int ticks = 0;
    bool returnedFirst = false;
    const auto outcome = setAndWait(*clock, kInstant, 10000, &ticks, &returnedFirst);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->ok);
    // The caller gets the text of the D-Bus error, not its name.
    EXPECT_EQ(outcome->error, QStringLiteral("Permission denied"));
    EXPECT_TRUE(returnedFirst);
}

// While the request waits (a password prompt nobody answers), the program's
// timers keep running; the request ends as a failure after its time-out.
TEST_F(TimedatedClock, NoAnswerKeepsTheProgramRunningAndEndsAsAFailure)
{
    timedated.answer = StandInTimedated::Answer::Never;
    auto clock = makeClock(800);
    int ticks = 0;
    bool returnedFirst = false;
    QElapsedTimer t;
    t.start();
    const auto outcome = setAndWait(*clock, kInstant, 20000, &ticks, &returnedFirst);
    ASSERT_TRUE(outcome.has_value()) << "the request is given up on";
    EXPECT_FALSE(outcome->ok);
    EXPECT_FALSE(outcome->error.isEmpty());
    EXPECT_TRUE(returnedFirst);
    // The lower bound sits a little under the 800 ms time-out to allow for timer rounding; it
    // shows that the failure came from waiting, not from an early error. A 10 ms timer could tick
    // about 80 times in that span, so 20 leaves room for a slow machine.
    EXPECT_GE(t.elapsed(), 700);
    EXPECT_GE(ticks, 20) << "the event loop ran while the request waited";
}

// A clock deleted while its request waits never reports to the caller that went.
TEST_F(TimedatedClock, AClockDeletedWhileWaitingReportsNothing)
{
    timedated.answer = StandInTimedated::Answer::Never;
    auto clock = makeClock(300);
    bool called = false;
    clock->setUtc(kInstant, [&](bool, const QString&) { called = true; });
    // The clock may be deleted only once the request has reached the service; otherwise the test
    // would not cover a call that is still waiting for its reply.
    ASSERT_TRUE(QTest::qWaitFor([&] { return timedated.calls.size() == 1; }, 10000));
    clock.reset();
    // The wait is twice the 300 ms time-out, so a late time-out report would show up here.
    QTest::qWait(600);
    EXPECT_FALSE(called);
}

// No event loop runs in this test, so the callback must be called inside setUtc itself for ok to
// hold a value.
TEST(LinuxSystemClock, NoBusIsAFailureAtOnce)
{
    nb::LinuxSystemClock::Options o;
    o.busAddress = QStringLiteral("unix:path=/nonexistent/nimbrelle-no-bus");
    o.setDirectly = false;
    nb::LinuxSystemClock clock(o);
    std::optional<bool> ok;
    QString error;
    clock.setUtc(kInstant, [&](bool done, const QString& why) {
        ok = done;
        error = why;
    });
    ASSERT_TRUE(ok.has_value());
    EXPECT_FALSE(*ok);
    EXPECT_FALSE(error.isEmpty());
}

// An unusable instant never reaches the clock.
TEST(LinuxSystemClock, AnInvalidInstantIsRefusedAtOnce)
{
    nb::LinuxSystemClock clock;
    std::optional<bool> ok;
    QString error;
    clock.setUtc(QDateTime(), [&](bool done, const QString& why) {
        ok = done;
        error = why;
    });
    ASSERT_TRUE(ok.has_value());
    EXPECT_FALSE(*ok);
    EXPECT_FALSE(error.isEmpty());
}

// The current instant is the kernel's clock in UTC, whatever the zone: a
// file written now carries the same time, read without Qt.
TEST(LinuxSystemClock, ReadsTheKernelsClockInUtcWhateverTheZone)
{
    const QByteArray oldTz = qgetenv("TZ");
    // qgetenv gives an empty array both for an unset and for an empty TZ, so whether it was set is
    // kept separately for the restore.
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    // POSIX zone names count west as positive, so GMT-14 lies fourteen hours ahead of UTC.
    qputenv("TZ", "Etc/GMT-14"); // fourteen hours east
    tzset();
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("now");
    // The flush hands the bytes to the kernel, which stamps the file's modification time before
    // fstat reads it.
    file.flush();
    struct stat st {};
    ASSERT_EQ(fstat(file.handle(), &st), 0);
    nb::LinuxSystemClock clock;
    const QDateTime now = clock.currentUtc();
    if (hadTz)
        qputenv("TZ", oldTz);
    else
        qunsetenv("TZ");
    tzset();
    EXPECT_EQ(now.offsetFromUtc(), 0);
    // Two seconds allow for the time between the write and the reading. Local time mistaken for
    // UTC would be off by 14 hours, or 50400 seconds.
    EXPECT_LE(qAbs(now.toSecsSinceEpoch() - qint64(st.st_mtim.tv_sec)), 2);
}

} // namespace
