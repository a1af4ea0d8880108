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

TEST_P(SystemTimeTest, ReadsMonthDayHourMinuteYearSeconds)
{
    const auto t = nb::NetTimeCommand::parseSystemTime(GetParam().output);
    ASSERT_EQ(t.has_value(), GetParam().ymdhms.has_value());
    if (t) {
        const auto& e = *GetParam().ymdhms;
        EXPECT_EQ((std::array<int, 6>{t->year, t->month, t->day, t->hours, t->mins, t->secs}), e);
    }
}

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
    EXPECT_EQ(error, QStringLiteral("Could not connect to server"));
}

TEST_F(FakeNet, AServerThatNeverAnswersIsGivenUpOn)
{
    write("exec sleep 30\n");
    QString error;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(nb::NetTimeCommand::remoteTimeOfDay(QStringLiteral("s"), &error, 300).has_value());
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(FakeNet, SetIsStartedWithoutWaiting)
{
    const QString mark = dir.filePath(QStringLiteral("args"));
    write("sleep 1; printf '%s|' \"$@\" > '" + mark.toUtf8() + ".tmp'; mv '" + mark.toUtf8() + ".tmp' '"
          + mark.toUtf8() + "'\n");
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(nb::NetTimeCommand::startSetTime(QStringLiteral("srv;rm -rf x")));
    EXPECT_LT(clock.elapsed(), 900);
    while (!QFile::exists(mark) && clock.elapsed() < 10000)
        QThread::msleep(20);
    QFile f(mark);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("time|set|-S|srv;rm -rf x|"));
}

TEST(NetTimeCommand, MissingProgramCannotStart)
{
    const QByteArray old = qgetenv("PATH");
    QTemporaryDir empty;
    qputenv("PATH", empty.path().toUtf8());
    QString error;
    EXPECT_FALSE(nb::NetTimeCommand::startSetTime(QStringLiteral("s"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(nb::NetTimeCommand::remoteTimeOfDay(QStringLiteral("s"), &error).has_value());
    qputenv("PATH", old);
}

} // namespace

namespace {

// The real clock is only read here; an unusable instant never reaches it.
TEST(LinuxSystemClock, ReadsNowAndRefusesAnInvalidInstant)
{
    nb::LinuxSystemClock clock;
    EXPECT_LE(qAbs(clock.currentUtc().secsTo(QDateTime::currentDateTimeUtc())), 1);
    QString error;
    EXPECT_FALSE(clock.setUtc(QDateTime(), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
