/*
 * Runs the sync with a named server against a shell script in place of the `net` command, and
 * checks which queries the script gets, what the clock is set to and what the user is told. The
 * platform id picks the route: without an override one query in UTC sets the clock once, while
 * Win32NT adds a query for the zone and sets date and time separately. A test writes the script,
 * names the server, starts the sync and waits for NtSyncRunning to fall before it looks at the
 * results.
 */
#include "ClockSyncFixture.h"

#include "platform/shell/SystemVersion.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

// A fake Samba `net` first on PATH: it writes its arguments, one a line, to
// a file per call and answers `time system` and `time zone` as told.
class NtSyncTest : public ClockSyncFixture
{
public:
    // The fake's folder goes in front of the old PATH instead of replacing it, since the script
    // itself needs ls, wc, mv and sleep. Calling bin() here is fine because home belongs to the
    // base class, which is built before path.
    NtSyncTest()
        : path("PATH", bin() + QStringLiteral(":") + qEnvironmentVariable("PATH"))
    {
    }
    // The override outlives the test object; left at Win32NT it would send later tests down the NT
    // route. The tests that set no override count on 0.
    ~NtSyncTest() override { nb::shell::SystemVersion::overridePlatformId(0); }

    QString bin() const { return home.path() + QStringLiteral("/bin"); }
    QString calls() const { return home.path() + QStringLiteral("/calls"); }

    // The fake waits for this file before it answers, once it is asked to.
    QString gate() const { return home.path() + QStringLiteral("/go"); }

    // The script numbers its record by the files already in calls(), so the first run writes
    // call0. A non-zero status ends it before it prints an answer. The answers stand between
    // single quotes in the script, so they must not contain one. A second call in the same test
    // overwrites the old script.
    void writeNet(const QByteArray& systemOut, const QByteArray& zoneOut, int status = 0, bool gated = false)
    {
        QDir().mkpath(bin());
        QDir().mkpath(calls());
        QFile f(bin() + QStringLiteral("/net"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The record is written under a .tmp name and then renamed, so a test that polls for it
        // does not read half of it. The case looks at the second argument, the word after `time`.
        f.write("#!/bin/sh\n"
                "n=$(ls '" + calls().toUtf8() + "' | wc -l)\n"
                "out='" + calls().toUtf8() + "'/call$n\n"
                "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\"\n"
                "printf 'TZ=%s\\n' \"$TZ\" >> \"$out.tmp\"\n"
                "mv \"$out.tmp\" \"$out\"\n"
                + (gated ? "while [ ! -e '" + gate().toUtf8() + "' ]; do sleep 0.05; done\n" : QByteArray())
                + "[ " + QByteArray::number(status) + " = 0 ] || exit " + QByteArray::number(status) + "\n"
                "case \"$2\" in\n"
                "  system) printf '%s\\n' '" + systemOut + "' ;;\n"
                "  zone) printf '%s\\n' '" + zoneOut + "' ;;\n"
                "esac\n");
        // Closing flushes the script to disk before it is made executable and run.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Gives the arguments of call i, counted from 0, with the TZ line last; the list is empty if
    // there was no such call.
    QStringList call(int i) const
    {
        QFile f(calls() + QStringLiteral("/call%1").arg(i));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // The text ends in a newline, so split() leaves an empty last piece.
        lines.removeLast();
        return lines;
    }
    // The single wildcard keeps the .tmp files out, and limits the count to ten calls, call0 to
    // call9.
    int callCount() const { return int(QDir(calls()).entryList({QStringLiteral("call?")}, QDir::Files).size()); }

    // Runs the event loop until the queries are over. The clock may still owe its answer then, as
    // it does when answerLater is set. Returns at once if no sync is running.
    bool waitForNtSync(int ms = 20000)
    {
        return QTest::qWaitFor([&] { return !form->NtSyncRunning; }, ms);
    }

    ScopedEnv path;
};

// Here the server's clock is read with `net time system` (in UTC) and set
// through the program's clock; the name is one argument of its own, without
// the leading backslashes of the Windows way of writing it.
TEST_F(NtSyncTest, NotNtReadsTheServersUtcAndSetsItThroughTheClock)
{
    // The answer reads month, day, hour, minute, year and seconds: 02 06 06 15 2024 .28 is 6
    // February 2024, 06:15:28. The zone must have no effect, since this route does not ask for it.
    writeNet("020606152024.28", "+0200");
    struct Typed {
        QString name;
        QString host;
    };
    // The name with a semicolon would create a file x if it passed through a shell, and -x must
    // stay the value of -S.
    for (const Typed& t : {Typed{"ntserver", "ntserver"}, Typed{"\\\\ntserver", "ntserver"},
                           Typed{"a b; touch x", "a b; touch x"}, Typed{"-x", "-x"}}) {
        // Records pile up over the loop, so this is both the number of earlier calls and the index
        // of the next one.
        const int before = callCount();
        clock->sets.clear();
        useNT(t.name);
        TimeSync::SyncTime(*form);
        ASSERT_TRUE(waitForNtSync());
        ASSERT_EQ(callCount(), before + 1) << t.name.toStdString();
        EXPECT_EQ(call(before), (QStringList{"time", "system", "-S", t.host, "TZ=UTC"})) << t.name.toStdString();
        ASSERT_EQ(clock->sets.size(), 1) << t.name.toStdString();
        EXPECT_EQ(clock->sets[0], QDateTime(QDate(2024, 2, 6), QTime(6, 15, 28), Qt::UTC));
    }
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("x"))));
    EXPECT_EQ(boxes.count(), 0);
}

struct LinuxRouteFailure
{
    const char* name;
    QByteArray systemOut;
    int status;
    // Empty lets the clock accept, so the failure has to come from the query.
    QString refusal;
    QString shown;
};

class NotNtFailureTest : public NtSyncTest, public ::testing::WithParamInterface<LinuxRouteFailure>
{
};

// A sync that fails says so, as the NT method always did: the clock refusing
// (no right to set it) and a server that cannot be read alike.
TEST_P(NotNtFailureTest, ReportsTheFailure)
{
    const LinuxRouteFailure& c = GetParam();
    writeNet(c.systemOut, "+0000", c.status);
    clock->refusal = c.refusal;
    useNT(QStringLiteral("\\\\ntserver"));
    TimeSync::SyncTime(*form);
    ASSERT_TRUE(waitForNtSync());
    ASSERT_EQ(boxes.count(), 1);
    // The report keeps the name as it was typed, backslashes included, although `net` gets it
    // without them.
    EXPECT_EQ(boxes.last().prompt, QStringLiteral("TimeSync with \\\\ntserver failed! [") + c.shown + "]");
    EXPECT_EQ(boxes.last().icon(), nb::MsgBox::Exclamation);
    EXPECT_TRUE(clock->sets.isEmpty());
}

// The date 0231 is 31 February: the digits fit the pattern but name no day. This route reports it
// like an unreadable answer, while the NT route has a text of its own for it.
INSTANTIATE_TEST_SUITE_P(
    Failures, NotNtFailureTest,
    ::testing::Values(LinuxRouteFailure{"refused", "020606152024.28", 0, "Interactive authentication required.",
                                        "Interactive authentication required."},
                      LinuxRouteFailure{"unreachable", "", 255, "", "cannot get remote TOD"},
                      LinuxRouteFailure{"garbage", "no server", 0, "", "cannot get remote TOD"},
                      LinuxRouteFailure{"impossible_date", "023106152024.28", 0, "", "cannot get remote TOD"}),
    [](const ::testing::TestParamInfo<LinuxRouteFailure>& i) { return std::string(i.param.name); });

// The clock may answer only after the user typed a password: the sync has
// returned by then, and the answer still ends in the report.
TEST_F(NtSyncTest, NotNtReportsARefusalThatComesLater)
{
    writeNet("020606152024.28", "+0000");
    clock->answerLater = true;
    clock->refusal = QStringLiteral("Permission denied");
    useNT(QStringLiteral("ntserver"));
    TimeSync::SyncTime(*form);
    ASSERT_TRUE(waitForNtSync());
    // The sync no longer counts as running although the clock still holds the request.
    ASSERT_EQ(clock->waiting.size(), 1) << "the request is under way";
    EXPECT_EQ(boxes.count(), 0);
    clock->answer();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, QStringLiteral("TimeSync with ntserver failed! [Permission denied]"));
}

TEST_F(NtSyncTest, NotNtWithoutNetReportsTheFailure)
{
    // Replaces the whole PATH, so neither the fake nor an installed `net` is found.
    ScopedEnv empty("PATH", home.path() + QStringLiteral("/nothing-here"));
    useNT(QStringLiteral("ntserver"));
    TimeSync::SyncTime(*form);
    ASSERT_TRUE(waitForNtSync());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().prompt.startsWith(QStringLiteral("TimeSync with ntserver failed! [")));
    EXPECT_TRUE(boxes.last().prompt.endsWith(QStringLiteral("]")));
    // The wording of the reason is left open; the length shows that the brackets are not empty.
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
    ASSERT_TRUE(waitForNtSync());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(state->NtTimeQueryFailed);
    ASSERT_EQ(callCount(), 2);
    EXPECT_EQ(call(0), (QStringList{"time", "system", "-S", "ntserver", "TZ=UTC"}));
    EXPECT_EQ(call(1), (QStringList{"time", "zone", "-S", "ntserver", "TZ=UTC"}));
    // The test runs in UTC: the date first (keeping the clock's time of day),
    // then the time.
    ASSERT_EQ(clock->sets.size(), 2);
    // 10:00 is the time the recording clock starts with; this step changes the date alone.
    EXPECT_EQ(clock->sets[0], QDateTime(QDate(2024, 2, 6), QTime(10, 0), Qt::UTC));
    // 06:15:28 plus two hours is 08:15:28. The day is already right because the first set moved
    // the clock to 6 February.
    EXPECT_EQ(clock->sets[1], QDateTime(QDate(2024, 2, 6), QTime(8, 15, 28), Qt::UTC));
}

TEST_F(NtSyncTest, NtOffsetCarriesIntoTheDate)
{
    nb::shell::SystemVersion::overridePlatformId(nb::shell::SystemVersion::Win32NT);
    // 31 December 2023, 23:30:05 plus one hour passes midnight, so day, month and year all change.
    writeNet("123123302023.05", "+0100");
    useNT(QStringLiteral("ntserver"));
    TimeSync::SyncTime(*form);
    ASSERT_TRUE(waitForNtSync());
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
    ASSERT_TRUE(waitForNtSync());
    EXPECT_TRUE(state->NtTimeQueryFailed);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, QStringLiteral("TimeSync with ntserver failed! [cannot get remote TOD]"));
    EXPECT_EQ(boxes.last().icon(), nb::MsgBox::Exclamation);
    // A bad zone answer comes after a good time answer, and even then the date must not have been
    // set.
    EXPECT_TRUE(clock->sets.isEmpty());
}

// In exit_status the texts are good, but the script ends before printing them. In garbage_zone the
// first query succeeds and the second fails, as CET is no numeric offset.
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
    ASSERT_TRUE(waitForNtSync());
    EXPECT_TRUE(state->NtTimeQueryFailed);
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
    ASSERT_TRUE(waitForNtSync());
    // This route has a date and a time to set, but a refusal is reported once.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, QStringLiteral("TimeSync with ntserver failed! [Operation not permitted]"));
}

// `net` takes its time: the sync returns at once, the event loop goes on
// (timers fire), a second sync asked for meanwhile starts no second query,
// and the answer still sets the clock once it comes.
TEST_F(NtSyncTest, ASlowServerLeavesTheProgramRunning)
{
    for (const int platform : {0, int(nb::shell::SystemVersion::Win32NT)}) {
        SCOPED_TRACE(platform);
        nb::shell::SystemVersion::overridePlatformId(platform);
        // Each round clears what the last one left: an open gate would let the script answer at
        // once, old records would spoil the count, and old sets would hide a missing one.
        QFile::remove(gate());
        QDir(calls()).removeRecursively();
        clock->sets.clear();
        writeNet("020606152024.28", "+0000", 0, true);
        useNT(QStringLiteral("ntserver"));
        TimeSync::SyncTime(*form);
        ASSERT_TRUE(QTest::qWaitFor([&] { return callCount() == 1; }, 20000));
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(20);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 10; }, 20000)) << "the event loop is blocked";
        EXPECT_TRUE(form->NtSyncRunning);
        TimeSync::SyncTime(*form);
        QTest::qWait(200);
        EXPECT_EQ(callCount(), 1) << "a second query while one runs";
        EXPECT_TRUE(clock->sets.isEmpty());
        // Creating the empty file is enough, as the script looks for it every 0.05 seconds. It
        // stays there, so the second query of the NT route does not wait.
        QFile(gate()).open(QIODevice::WriteOnly);
        ASSERT_TRUE(waitForNtSync());
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_FALSE(clock->sets.isEmpty());
        // With an offset of +0000 both routes end on the same instant; last() is needed because
        // the NT route sets twice.
        EXPECT_EQ(clock->sets.last(), QDateTime(QDate(2024, 2, 6), QTime(6, 15, 28), Qt::UTC));
    }
}

// The settings window may close while `net` works: nothing is reported to
// a window that has gone.
TEST_F(NtSyncTest, AWindowClosedDuringTheQueryHearsNothing)
{
    writeNet("020606152024.28", "+0000", 0, true);
    useNT(QStringLiteral("ntserver"));
    TimeSync::SyncTime(*form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return callCount() == 1; }, 20000));
    // The fixture's pointer is dropped first, so nothing here reaches for the clock once the form
    // has gone.
    clock = nullptr;
    form.reset();
    QFile(gate()).open(QIODevice::WriteOnly);
    // Gives the script time to see the gate and answer, so that a late report would show up.
    QTest::qWait(500);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(NtSyncTest, EmptyServerAsksNobody)
{
    nb::shell::SystemVersion::overridePlatformId(nb::shell::SystemVersion::Win32NT);
    // The script would answer well, so a count of zero calls comes from the empty name and not
    // from a failed query.
    writeNet("020606152024.28", "+0200");
    useNT(QString());
    TimeSync::SyncTime(*form);
    ASSERT_TRUE(waitForNtSync());
    EXPECT_EQ(callCount(), 0);
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
