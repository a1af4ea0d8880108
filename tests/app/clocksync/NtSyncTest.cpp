#include "ClockSyncFixture.h"

#include "platform/shell/SystemVersion.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace {

// A fake Samba `net` first on PATH: it writes its arguments, one a line, to
// a file per call and answers `time system` and `time zone` as told.
class NtSyncTest : public ClockSyncFixture
{
public:
    NtSyncTest()
        : path("PATH", bin() + QStringLiteral(":") + qEnvironmentVariable("PATH"))
    {
    }
    ~NtSyncTest() override { nb::shell::SystemVersion::overridePlatformId(0); }

    QString bin() const { return home.path() + QStringLiteral("/bin"); }
    QString calls() const { return home.path() + QStringLiteral("/calls"); }

    void writeNet(const QByteArray& systemOut, const QByteArray& zoneOut, int status = 0)
    {
        QDir().mkpath(bin());
        QDir().mkpath(calls());
        QFile f(bin() + QStringLiteral("/net"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n"
                "n=$(ls '" + calls().toUtf8() + "' | wc -l)\n"
                "out='" + calls().toUtf8() + "'/call$n\n"
                "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\"\n"
                "printf 'TZ=%s\\n' \"$TZ\" >> \"$out.tmp\"\n"
                "mv \"$out.tmp\" \"$out\"\n"
                "[ " + QByteArray::number(status) + " = 0 ] || exit " + QByteArray::number(status) + "\n"
                "case \"$2\" in\n"
                "  system) printf '%s\\n' '" + systemOut + "' ;;\n"
                "  zone) printf '%s\\n' '" + zoneOut + "' ;;\n"
                "esac\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QStringList call(int i) const
    {
        QFile f(calls() + QStringLiteral("/call%1").arg(i));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        lines.removeLast();
        return lines;
    }
    int callCount() const { return int(QDir(calls()).entryList({QStringLiteral("call?")}, QDir::Files).size()); }

    ScopedEnv path;
};

TEST_F(NtSyncTest, NotNtStartsNetTimeSetWithTheNameAsOneArgument)
{
    writeNet("", "");
    for (const QString& server : {QStringLiteral("ntserver"), QStringLiteral("\\\\ntserver"),
                                  QStringLiteral("a b; touch x"), QStringLiteral("-x")}) {
        const int before = callCount();
        useNT(server);
        TimeSync::SyncTime(*form);
        ASSERT_TRUE(QTest::qWaitFor([&] { return callCount() == before + 1; }, 5000)) << server.toStdString();
        const QStringList args = call(before);
        ASSERT_GE(args.size(), 4);
        EXPECT_EQ(args.mid(0, 4), (QStringList{"time", "set", "-S", server}));
    }
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("x"))));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(clock->sets.isEmpty());
}

TEST_F(NtSyncTest, NotNtWithoutNetReportsTheFailure)
{
    ScopedEnv empty("PATH", home.path() + QStringLiteral("/nothing-here"));
    useNT(QStringLiteral("ntserver"));
    TimeSync::SyncTime(*form);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().prompt.startsWith(QStringLiteral("TimeSync with ntserver failed! [")));
    EXPECT_TRUE(boxes.last().prompt.endsWith(QStringLiteral("]")));
    EXPECT_GT(boxes.last().prompt.size(), QStringLiteral("TimeSync with ntserver failed! []").size());
    EXPECT_EQ(boxes.last().icon(), nb::MsgBox::Exclamation);
    EXPECT_EQ(boxes.last().buttonSet(), nb::MsgBox::OkOnly);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Nimbrelle"));
}

TEST_F(NtSyncTest, NtSetsTheServersLocalDateThenTime)
{
    nb::shell::SystemVersion::overridePlatformId(nb::shell::SystemVersion::Win32NT);
    // 2024-02-06 06:15:28 UTC; the server is two hours east.
    writeNet("020606152024.28", "+0200");
    useNT(QStringLiteral("\\\\ntserver"));
    TimeSync::SyncTime(*form);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(state->RemoteTodFailed);
    ASSERT_EQ(callCount(), 2);
    EXPECT_EQ(call(0), (QStringList{"time", "system", "-S", "\\\\ntserver", "TZ=UTC"}));
    EXPECT_EQ(call(1), (QStringList{"time", "zone", "-S", "\\\\ntserver", "TZ=UTC"}));
    // The test runs in UTC: the date first (keeping the clock's time of day),
    // then the time.
    ASSERT_EQ(clock->sets.size(), 2);
    EXPECT_EQ(clock->sets[0], QDateTime(QDate(2024, 2, 6), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(clock->sets[1], QDateTime(QDate(2024, 2, 6), QTime(8, 15, 28), Qt::UTC));
}

TEST_F(NtSyncTest, NtOffsetCarriesIntoTheDate)
{
    nb::shell::SystemVersion::overridePlatformId(nb::shell::SystemVersion::Win32NT);
    writeNet("123123302023.05", "+0100");
    useNT(QStringLiteral("ntserver"));
    TimeSync::SyncTime(*form);
    ASSERT_EQ(clock->sets.size(), 2);
    EXPECT_EQ(clock->sets[1], QDateTime(QDate(2024, 1, 1), QTime(0, 30, 5), Qt::UTC));
}

struct FailedQuery
{
    const char* name;
    QByteArray systemOut;
    QByteArray zoneOut;
    int status;
};

class NtQueryFailureTest : public NtSyncTest, public ::testing::WithParamInterface<FailedQuery>
{
};

TEST_P(NtQueryFailureTest, ReportsCannotGetRemoteTod)
{
    nb::shell::SystemVersion::overridePlatformId(nb::shell::SystemVersion::Win32NT);
    writeNet(GetParam().systemOut, GetParam().zoneOut, GetParam().status);
    useNT(QStringLiteral("ntserver"));
    TimeSync::SyncTime(*form);
    EXPECT_TRUE(state->RemoteTodFailed);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, QStringLiteral("TimeSync with ntserver failed! [cannot get remote TOD]"));
    EXPECT_EQ(boxes.last().icon(), nb::MsgBox::Exclamation);
    EXPECT_TRUE(clock->sets.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Answers, NtQueryFailureTest,
                         ::testing::Values(FailedQuery{"exit_status", "020606152024.28", "+0200", 255},
                                           FailedQuery{"garbage_time", "no server", "+0200", 0},
                                           FailedQuery{"garbage_zone", "020606152024.28", "CET", 0},
                                           FailedQuery{"empty", "", "", 0}),
                         [](const ::testing::TestParamInfo<FailedQuery>& i) { return std::string(i.param.name); });

TEST_F(NtSyncTest, NtImpossibleDateIsAFailureWithItsOwnDescription)
{
    nb::shell::SystemVersion::overridePlatformId(nb::shell::SystemVersion::Win32NT);
    writeNet("023106152024.28", "+0000");
    useNT(QStringLiteral("ntserver"));
    TimeSync::SyncTime(*form);
    EXPECT_TRUE(state->RemoteTodFailed);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, QStringLiteral("TimeSync with ntserver failed! [Type mismatch]"));
    EXPECT_TRUE(clock->sets.isEmpty());
}

TEST_F(NtSyncTest, NtRefusedClockNamesTheReason)
{
    nb::shell::SystemVersion::overridePlatformId(nb::shell::SystemVersion::Win32NT);
    writeNet("020606152024.28", "+0200");
    clock->refusal = QStringLiteral("Operation not permitted");
    useNT(QStringLiteral("ntserver"));
    TimeSync::SyncTime(*form);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, QStringLiteral("TimeSync with ntserver failed! [Operation not permitted]"));
}

TEST_F(NtSyncTest, EmptyServerAsksNobody)
{
    nb::shell::SystemVersion::overridePlatformId(nb::shell::SystemVersion::Win32NT);
    writeNet("020606152024.28", "+0200");
    useNT(QString());
    TimeSync::SyncTime(*form);
    EXPECT_EQ(callCount(), 0);
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
