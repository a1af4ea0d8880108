/*
 * Checks how the output of Samba's `net time` command becomes a time of day or a UTC instant.
 * Table-driven tests cover the two parsers, one for the time and one for the zone. The FakeNet
 * tests put a shell script named `net` first on PATH and run the whole path, from the command's
 * arguments through its output to the result or error text. PATH belongs to the whole process, so
 * each test that changes it also puts it back.
 */
#include "platform/clock/LinuxSystemClock.h"
#include "platform/clock/NetTimeCommand.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <array>
#include <gtest/gtest.h>
#include <optional>

namespace {

struct TimeCase
{
    QByteArray output;
    std::optional<std::array<int, 6>> ymdhms;
};

class SystemTimeTest : public ::testing::TestWithParam<TimeCase>
{
};

// The digits are MMDDhhmmYYYY.ss: 020606152024.28 splits into 02, 06, 06, 15, 2024 and 28, which
// is 6 February 2024, 06:15:28.
TEST_P(SystemTimeTest, ReadsMonthDayHourMinuteYearSeconds)
{
    const auto t = nb::NetTimeCommand::parseSystemTime(GetParam().output);
    // A mismatch stops the test here, so the expected value is read below only when both sides
    // have one.
    ASSERT_EQ(t.has_value(), GetParam().ymdhms.has_value());
    if (t) {
        const auto& e = *GetParam().ymdhms;
        EXPECT_EQ((std::array<int, 6>{t->year, t->month, t->day, t->hours, t->mins, t->secs}), e);
    }
}

// A trailing newline is accepted, but a two-digit year, extra text after the seconds and a
// written-out date are refused.
INSTANTIATE_TEST_SUITE_P(Outputs, SystemTimeTest,
                         ::testing::Values(TimeCase{"020606152024.28\n", std::array<int, 6>{2024, 2, 6, 6, 15, 28}},
                                           TimeCase{"123123592023.59", std::array<int, 6>{2023, 12, 31, 23, 59, 59}},
                                           TimeCase{"", std::nullopt}, TimeCase{"0206061520.28", std::nullopt},
                                           TimeCase{"020606152024.28 extra", std::nullopt},
                                           TimeCase{"Tue Feb  6 06:15:28 2024", std::nullopt}));

struct ZoneCase
{
    QByteArray output;
    std::optional<int32_t> west;
};

class ZoneTest : public ::testing::TestWithParam<ZoneCase>
{
};

// The sign flips because the result counts minutes west of UTC: +0200 gives -(2 * 60) = -120, and
// -0530 gives 5 * 60 + 30 = 330. Without a sign there is no result.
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
    // Call it once per test: a second call would save the already changed PATH as the one to
    // restore. The old PATH stays behind the folder because the scripts need tools such as cat and
    // sleep.
    void write(const QByteArray& body)
    {
        QFile f(dir.filePath(QStringLiteral("net")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        oldPath = qgetenv("PATH");
        qputenv("PATH", dir.path().toUtf8() + ":" + oldPath);
    }
    // oldPath is still null if write() never got as far as changing PATH, and then there is
    // nothing to restore.
    ~FakeNet() override
    {
        if (!oldPath.isNull())
            qputenv("PATH", oldPath);
    }
    QTemporaryDir dir;
    QByteArray oldPath;
};

TEST_F(FakeNet, AsksTimeAndZoneOfTheNamedServer)
{
    // The script exits with 2 unless it gets exactly four arguments with the server as the fourth,
    // so a name split at its space would fail. It answers both questions, and +0100 becomes the
    // -60 checked below.
    write("[ \"$3\" = -S ] && [ \"$4\" = 'my server' ] && [ $# = 4 ] || exit 2\n"
          "case \"$2\" in system) echo 020606152024.28 ;; zone) echo +0100 ;; *) exit 3 ;; esac\n");
    QString error;
    const auto t = nb::NetTimeCommand::remoteTimeOfDay(QStringLiteral("my server"), &error);
    ASSERT_TRUE(t.has_value()) << error.toStdString();
    EXPECT_EQ(t->year, 2024);
    EXPECT_EQ(t->secs, 28);
    EXPECT_EQ(t->timezone, -60);
}

TEST_F(FakeNet, AFailingCommandGivesItsMessage)
{
    write("echo 'Could not connect to server' >&2\nexit 255\n");
    QString error;
    EXPECT_FALSE(nb::NetTimeCommand::remoteTimeOfDay(QStringLiteral("s"), &error).has_value());
    // The message comes from standard error, without its final newline.
    EXPECT_EQ(error, QStringLiteral("Could not connect to server"));
}

TEST_F(FakeNet, AServerThatNeverAnswersIsGivenUpOn)
{
    // exec replaces the shell with sleep, so ending the started process ends the sleep too and
    // leaves no child behind. The limit of 300 ms passed below is far shorter than those 30
    // seconds.
    write("exec sleep 30\n");
    QString error;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(nb::NetTimeCommand::remoteTimeOfDay(QStringLiteral("s"), &error, 300).has_value());
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(FakeNet, ServerNamedTheWindowsWayIsAskedByItsHostName)
{
    write("[ \"$3\" = -S ] && [ \"$4\" = ntserver ] && [ $# = 4 ] || exit 2\n"
          "case \"$2\" in system) echo 020606152024.28 ;; zone) echo +0100 ;; *) exit 3 ;; esac\n");
    // In the source each backslash is doubled: the names are \\ntserver, \ntserver and ntserver.
    // The script accepts only the bare host name, so leading backslashes must be gone before the
    // command runs.
    for (const QString& typed : {QStringLiteral("\\\\ntserver"), QStringLiteral("\\ntserver"),
                                 QStringLiteral("ntserver")}) {
        QString error;
        const auto utc = nb::NetTimeCommand::remoteUtc(typed, &error);
        ASSERT_TRUE(utc.has_value()) << typed.toStdString() << ": " << error.toStdString();
        // The +0100 zone does not shift the result: the time that `net` reports is taken as UTC
        // already.
        EXPECT_EQ(*utc, QDateTime(QDate(2024, 2, 6), QTime(6, 15, 28), Qt::UTC));
        EXPECT_TRUE(nb::NetTimeCommand::remoteTimeOfDay(typed, &error).has_value()) << typed.toStdString();
    }
}

TEST_F(FakeNet, UnreadableOrImpossibleTimeIsNoInstant)
{
    const QString answer = dir.filePath(QStringLiteral("answer"));
    write("cat '" + answer.toUtf8() + "'\n");
    // The second answer has the right shape but names 31 February, so reading the digits is not
    // enough and the date itself must be checked. The script prints whatever the file holds, so it
    // is written only once.
    for (const QByteArray& said : {QByteArray("no server\n"), QByteArray("023106152024.28\n"), QByteArray("")}) {
        QFile f(answer);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(said);
        f.close();
        QString error;
        EXPECT_FALSE(nb::NetTimeCommand::remoteUtc(QStringLiteral("s"), &error).has_value()) << said.constData();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(NetTimeCommand, MissingProgramCannotStart)
{
    const QByteArray old = qgetenv("PATH");
    QTemporaryDir empty;
    // An empty folder as the whole PATH means that no `net` can be found, even on a machine that
    // has Samba.
    qputenv("PATH", empty.path().toUtf8());
    QString error;
    EXPECT_FALSE(nb::NetTimeCommand::remoteUtc(QStringLiteral("s"), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(nb::NetTimeCommand::remoteTimeOfDay(QStringLiteral("s"), &error).has_value());
    qputenv("PATH", old);
}

} // namespace

