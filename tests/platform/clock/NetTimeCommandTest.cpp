/*
 * Checks how the answers of the `net` program are read and how the command behaves while it runs.
 * The parsers are tested directly on strings; the rest runs a shell script named net, which the
 * fixture puts first on PATH, so no real server is asked. The helpers timeOfDay and utcOf start a
 * command, spin the event loop until its callback has come, and hand back what it was given. PATH
 * belongs to the whole process, so each test that changes it has to put it back.
 */
#include "platform/clock/LinuxSystemClock.h"
#include "platform/clock/NetTimeCommand.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <array>
#include <gtest/gtest.h>
#include <optional>

namespace {

struct TimeCase
{
    QByteArray output;
    // Year, month, day, hours, minutes, seconds, which is not the order of the text; no value
    // means the text must be refused.
    std::optional<std::array<int, 6>> ymdhms;
};

class SystemTimeTest : public ::testing::TestWithParam<TimeCase>
{
};

TEST_P(SystemTimeTest, ReadsMonthDayHourMinuteYearSeconds)
{
    const auto t = nb::NetTimeCommand::parseSystemTime(GetParam().output);
    // Stops here on a mismatch, so that the expected value is there to be dereferenced below.
    ASSERT_EQ(t.has_value(), GetParam().ymdhms.has_value());
    if (t) {
        const auto& e = *GetParam().ymdhms;
        EXPECT_EQ((std::array<int, 6>{t->year, t->month, t->day, t->hours, t->mins, t->secs}), e);
    }
}

// 020606152024.28 reads as month 02, day 06, hour 06, minute 15, year 2024, second 28. A two-digit
// year, text after the seconds and the usual layout of `date` are all refused.
INSTANTIATE_TEST_SUITE_P(Outputs, SystemTimeTest,
                         ::testing::Values(TimeCase{"020606152024.28\n", std::array<int, 6>{2024, 2, 6, 6, 15, 28}},
                                           TimeCase{"123123592023.59", std::array<int, 6>{2023, 12, 31, 23, 59, 59}},
                                           TimeCase{"", std::nullopt}, TimeCase{"0206061520.28", std::nullopt},
                                           TimeCase{"020606152024.28 extra", std::nullopt},
                                           TimeCase{"Tue Feb  6 06:15:28 2024", std::nullopt}));

struct ZoneCase
{
    QByteArray output;
    // Minutes west of UTC, so the sign is the reverse of the text's: +0200 becomes -120, and -0530
    // becomes 5 * 60 + 30 = 330.
    std::optional<int32_t> west;
};

class ZoneTest : public ::testing::TestWithParam<ZoneCase>
{
};

TEST_P(ZoneTest, EastOffsetBecomesMinutesWest)
{
    EXPECT_EQ(nb::NetTimeCommand::parseZone(GetParam().output), GetParam().west);
}

INSTANTIATE_TEST_SUITE_P(Outputs, ZoneTest,
                         ::testing::Values(ZoneCase{"+0200\n", -120}, ZoneCase{"-0530", 330}, ZoneCase{"+0000", 0},
                                           ZoneCase{"0200", std::nullopt}, ZoneCase{"CET", std::nullopt},
                                           ZoneCase{"", std::nullopt}));

// A fake `net` first on PATH.
class FakeNet : public ::testing::Test
{
public:
    // Installs body as the script and changes PATH. Call it once per test: each call saves the
    // current PATH in oldPath, so a second one would save the changed value.
    void write(const QByteArray& body)
    {
        QFile f(dir.filePath(QStringLiteral("net")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body);
        // Closed before it is run, as Linux refuses to execute a file that is still open for
        // writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        oldPath = qgetenv("PATH");
        qputenv("PATH", dir.path().toUtf8() + ":" + oldPath);
    }
    ~FakeNet() override
    {
        // Null when the test did not call write, and then PATH was not touched. This runs before
        // dir is destroyed and its folder removed.
        if (!oldPath.isNull())
            qputenv("PATH", oldPath);
    }
    QTemporaryDir dir;
    QByteArray oldPath;
};

// What a started command handed back from the event loop.
template <class T>
struct Answer
{
    bool came = false;
    // Counted apart from came, so that an answer given twice shows up.
    int times = 0;
    std::optional<T> value;
    QString error;
};

// The callback writes into a by reference, so the helper has to wait for it before returning. If
// no answer comes within a minute the expectation fails and an empty Answer goes back.
Answer<nb::TimeOfDayInfo> timeOfDay(const QString& server, int timeoutMs = 30000)
{
    Answer<nb::TimeOfDayInfo> a;
    QObject context;
    nb::NetTimeCommand::remoteTimeOfDay(
        server, &context,
        [&a](std::optional<nb::TimeOfDayInfo> v, const QString& e) {
            a.came = true;
            ++a.times;
            a.value = v;
            a.error = e;
        },
        timeoutMs);
    EXPECT_FALSE(a.came) << "the answer comes from the event loop";
    EXPECT_TRUE(QTest::qWaitFor([&] { return a.came; }, 60000));
    // Leaves a second, unwanted callback time to arrive before the count is checked.
    QTest::qWait(20);
    EXPECT_EQ(a.times, 1);
    return a;
}

// As timeOfDay, but with the command's default timeout and without the extra wait for a second
// answer.
Answer<QDateTime> utcOf(const QString& server)
{
    Answer<QDateTime> a;
    QObject context;
    nb::NetTimeCommand::remoteUtc(server, &context, [&a](std::optional<QDateTime> v, const QString& e) {
        a.came = true;
        ++a.times;
        a.value = v;
        a.error = e;
    });
    EXPECT_FALSE(a.came) << "the answer comes from the event loop";
    EXPECT_TRUE(QTest::qWaitFor([&] { return a.came; }, 60000));
    return a;
}

TEST_F(FakeNet, AsksTimeAndZoneOfTheNamedServer)
{
    // The script exits with 2 unless it gets exactly four arguments with -S third and the server
    // fourth. The space in the name shows that it arrives as one argument and is not split by a
    // shell.
    write("[ \"$3\" = -S ] && [ \"$4\" = 'my server' ] && [ $# = 4 ] || exit 2\n"
          "case \"$2\" in system) echo 020606152024.28 ;; zone) echo +0100 ;; *) exit 3 ;; esac\n");
    const auto a = timeOfDay(QStringLiteral("my server"));
    ASSERT_TRUE(a.value.has_value()) << a.error.toStdString();
    EXPECT_EQ(a.value->year, 2024);
    EXPECT_EQ(a.value->secs, 28);
    EXPECT_EQ(a.value->timezone, -60);
}

TEST_F(FakeNet, AFailingCommandGivesItsMessage)
{
    // The message goes to standard error, and the expected text has no line end, so the reader
    // must trim it.
    write("echo 'Could not connect to server' >&2\nexit 255\n");
    const auto a = timeOfDay(QStringLiteral("s"));
    EXPECT_FALSE(a.value.has_value());
    EXPECT_EQ(a.error, QStringLiteral("Could not connect to server"));
}

TEST_F(FakeNet, AServerThatNeverAnswersIsGivenUpOn)
{
    // With exec the sleep takes the place of the shell, so ending the started process leaves no
    // child behind that holds its output open.
    write("exec sleep 30\n");
    QElapsedTimer clock;
    clock.start();
    const auto a = timeOfDay(QStringLiteral("s"), 300);
    EXPECT_FALSE(a.value.has_value());
    // Well above the 300 ms allowed and well below the 30 s the script sleeps, so a slow machine
    // passes but waiting for the script does not.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(a.error, QStringLiteral("the time server did not answer"));
}

TEST_F(FakeNet, ServerNamedTheWindowsWayIsAskedByItsHostName)
{
    write("[ \"$3\" = -S ] && [ \"$4\" = ntserver ] && [ $# = 4 ] || exit 2\n"
          "case \"$2\" in system) echo 020606152024.28 ;; zone) echo +0100 ;; *) exit 3 ;; esac\n");
    // In C++ source each backslash is doubled, so these are names with two, one and no leading
    // backslashes; the script accepts just the bare name.
    for (const QString& typed : {QStringLiteral("\\\\ntserver"), QStringLiteral("\\ntserver"),
                                 QStringLiteral("ntserver")}) {
        const auto utc = utcOf(typed);
        ASSERT_TRUE(utc.value.has_value()) << typed.toStdString() << ": " << utc.error.toStdString();
        // The script's zone of +0100 does not shift the result: remoteUtc gives the system time's
        // figures as UTC.
        EXPECT_EQ(*utc.value, QDateTime(QDate(2024, 2, 6), QTime(6, 15, 28), Qt::UTC));
        EXPECT_TRUE(timeOfDay(typed).value.has_value()) << typed.toStdString();
    }
}

TEST_F(FakeNet, UnreadableOrImpossibleTimeIsNoInstant)
{
    const QString answer = dir.filePath(QStringLiteral("answer"));
    // The script prints a file, so each round changes the answer by rewriting that file and write
    // runs just once.
    write("cat '" + answer.toUtf8() + "'\n");
    // The second answer has the right shape but names 31 February, so reading the digits is not
    // enough: the date has to exist.
    for (const QByteArray& said : {QByteArray("no server\n"), QByteArray("023106152024.28\n"), QByteArray("")}) {
        QFile f(answer);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(said);
        f.close();
        const auto a = utcOf(QStringLiteral("s"));
        EXPECT_FALSE(a.value.has_value()) << said.constData();
        EXPECT_FALSE(a.error.isEmpty());
    }
}

// The caller is back in the event loop while `net` works: timers run, and
// the answer comes once the command ends.
TEST_F(FakeNet, TheEventLoopRunsWhileTheCommandWorks)
{
    const QString go = dir.filePath(QStringLiteral("go"));
    // The script cannot end until the file go exists, so the ten ticks below are sure to fall
    // while the command is still working.
    write("while [ ! -e '" + go.toUtf8() + "' ]; do sleep 0.05; done\necho 020606152024.28\n");
    Answer<QDateTime> a;
    QObject context;
    nb::NetTimeCommand::remoteUtc(QStringLiteral("s"), &context, [&a](std::optional<QDateTime> v, const QString&) {
        a.came = true;
        a.value = v;
    });
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 10; }, 20000));
    EXPECT_FALSE(a.came);
    // Opening for writing creates the file, which lets the script go on.
    QFile(go).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.came; }, 20000));
    EXPECT_EQ(a.value, QDateTime(QDate(2024, 2, 6), QTime(6, 15, 28), Qt::UTC));
}

// A caller that goes while `net` still works is not called, and the command
// is ended.
TEST_F(FakeNet, AGoneCallerEndsTheCommandAndHearsNothing)
{
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    // exec keeps the process number, so the one the shell writes down is also that of the sleep.
    write("echo $$ > '" + pidFile.toUtf8() + "'\nexec sleep 30\n");
    bool called = false;
    {
        QObject context;
        nb::NetTimeCommand::remoteUtc(QStringLiteral("s"), &context,
                                      [&called](std::optional<QDateTime>, const QString&) { called = true; });
        // Waits for content and not just for the file, because the shell creates it empty before
        // echo writes. Leaving the block then destroys context while the command sleeps.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(pidFile).size() > 0; }, 20000));
    }
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pid = f.readAll().trimmed();
    // A process that has ended (or is only a zombie) has no command line.
    const auto ended = [&] {
        QFile cmdline(QStringLiteral("/proc/") + QString::fromLatin1(pid) + QStringLiteral("/cmdline"));
        return !cmdline.open(QIODevice::ReadOnly) || cmdline.readAll().isEmpty();
    };
    EXPECT_TRUE(QTest::qWaitFor(ended, 20000))
        << "the command still runs";
    // Gives a late callback the chance to arrive before called is checked.
    QTest::qWait(50);
    EXPECT_FALSE(called);
}

TEST(NetTimeCommand, MissingProgramCannotStart)
{
    const QByteArray old = qgetenv("PATH");
    QTemporaryDir empty;
    qputenv("PATH", empty.path().toUtf8());
    const auto utc = utcOf(QStringLiteral("s"));
    EXPECT_FALSE(utc.value.has_value());
    EXPECT_FALSE(utc.error.isEmpty());
    EXPECT_FALSE(timeOfDay(QStringLiteral("s")).value.has_value());
    // There is no fixture here to restore PATH. The checks above are expectations, which do not
    // leave the test early, so this line is reached.
    qputenv("PATH", old);
}

} // namespace

