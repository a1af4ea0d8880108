/*
 * Checks how a four-byte time reply becomes a clock setting, in three layers: the bare decoding,
 * the decision to set a clock, and whole requests to a local TCP server. The request tests share
 * the fixture's form, recording clock and message-box log: they name the server address, start the
 * sync on the server's port, wait for the request to end and then look at what the clock recorded.
 * Expected instants are in UTC, so the machine's time zone plays no part.
 */
#include "ClockSyncFixture.h"
#include "TimeServer.h"

#include "app/clocksync/TimeProtocolReply.h"
#include "platform/winsock/Winsock.h"

#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <optional>

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

struct DecodeCase
{
    const char* name;
    QByteArray reply;
    // Empty means that the reply must be refused.
    std::optional<QDateTime> instant;
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase>
{
};

// The count names one instant per 136-year era: the one nearest the floor
// (2024-01-01), unless that lies before it; 0 is no answer.
TEST_P(DecodeTest, FourBytesBigEndianSince1900InTheEraOfTheFloor)
{
    EXPECT_EQ(TimeProtocolReply::decode(GetParam().reply), GetParam().instant) << GetParam().name;
}

// Counts are seconds since 1900. The floor is E93C7F00 = 3913056000; E96C4D00 = 3916188928 is
// 3132928 seconds later, which is 36 days and 6:15:28. The next era starts at 2036-02-07 06:28:16,
// so a count of 16 gives 06:28:32. In that era 6EC98280 would lie 2240611200 seconds after the
// floor, more than the half era of 2147483648, so it is refused. The case names become test names:
// letters, digits and underscores, no two alike.
INSTANTIATE_TEST_SUITE_P(
    Replies, DecodeTest,
    ::testing::Values(
        DecodeCase{"plain", QByteArray::fromHex("E96C4D00"), utc(2024, 2, 6, 6, 15, 28)},
        DecodeCase{"last_byte_a_space", QByteArray::fromHex("E96C4D20"), utc(2024, 2, 6, 6, 16, 0)},
        DecodeCase{"the_floor", QByteArray::fromHex("E93C7F00"), utc(2024, 1, 1, 0, 0, 0)},
        DecodeCase{"just_before_the_floor", QByteArray::fromHex("E93C7EFF"), std::nullopt},
        DecodeCase{"years_before_the_floor", QByteArray::fromHex("E26AFD00"), std::nullopt},
        DecodeCase{"epoch", QByteArray::fromHex("83AA7E80"), std::nullopt},
        DecodeCase{"zero", QByteArray::fromHex("00000000"), std::nullopt},
        DecodeCase{"before_the_wrap", QByteArray::fromHex("FFFFFFFF"), utc(2036, 2, 7, 6, 28, 15)},
        DecodeCase{"small_is_after_the_wrap", QByteArray::fromHex("00000010"), utc(2036, 2, 7, 6, 28, 32)},
        DecodeCase{"after_the_wrap", QByteArray::fromHex("1AEC0700"), utc(2050, 6, 1, 0, 0, 0)},
        // 2095 lies over half an era after the floor: its count is nearer 1959.
        DecodeCase{"more_than_half_an_era_on", QByteArray::fromHex("6EC98280"), std::nullopt},
        DecodeCase{"three_bytes", QByteArray::fromHex("E96C4D"), std::nullopt},
        DecodeCase{"five_bytes", QByteArray::fromHex("E96C4D0000"), std::nullopt},
        DecodeCase{"empty", QByteArray(), std::nullopt}),
    [](const ::testing::TestParamInfo<DecodeCase>& i) { return std::string(i.param.name); });

// The PC's clock is what is being corrected: a clock that fell back to 1970
// or 2000, or ran ahead, is set all the same.
TEST(TimeFromTimeProtocol, SetsTheClockWhateverItSaysNow)
{
    struct Reply
    {
        QByteArray bytes;
        std::optional<QDateTime> set;
    };
    const QList<Reply> replies{{QByteArray::fromHex("E96C4D00"), utc(2024, 2, 6, 6, 15, 28)},
                               {QByteArray::fromHex("00000010"), utc(2036, 2, 7, 6, 28, 32)},
                               {QByteArray::fromHex("1AEC0700"), utc(2050, 6, 1, 0, 0, 0)},
                               {QByteArray::fromHex("00000000"), std::nullopt},
                               {QByteArray::fromHex("E26AFD00"), std::nullopt}};
    const QList<QDateTime> clocks{utc(1970, 1, 1, 0, 0, 0), utc(2000, 1, 1, 0, 0, 0), utc(2018, 6, 1, 12, 0, 0),
                                  QDateTime::currentDateTimeUtc(), utc(2040, 3, 1, 0, 0, 0)};
    for (const QDateTime& now : clocks) {
        for (const Reply& r : replies) {
            // A fresh clock for every pair: a successful set moves the recording clock's own time
            // and adds to its list, so a shared one would lose both the starting time and the
            // count of one.
            RecordingClock clock;
            clock.now = now;
            TimeSync::SetTimeFromTimeProtocol(r.bytes, clock);
            const std::string what = now.toString(Qt::ISODate).toStdString() + " " + r.bytes.toHex().toStdString();
            if (r.set) {
                ASSERT_EQ(clock.sets.size(), 1) << what;
                EXPECT_EQ(clock.sets.first(), *r.set) << what;
            } else {
                EXPECT_TRUE(clock.sets.isEmpty()) << what;
            }
        }
    }
}

struct ServerCase
{
    const char* name;
    // Sent one after another, so a reply can reach the program split up; an empty list is a
    // connection closed without a byte.
    QList<QByteArray> pieces;
    std::optional<QDateTime> set;
    QDateTime now = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC); // the clock when the reply arrives
};

// The parameter comes through WithParamInterface because the fixture already brings the gtest Test
// base; TestWithParam would add a second one.
class InternetSyncTest : public ClockSyncFixture, public ::testing::WithParamInterface<ServerCase>
{
};

TEST_P(InternetSyncTest, SetsTheClockOnlyFromAWholeReply)
{
    TimeServer server(GetParam().pieces);
    clock->now = GetParam().now;
    useInternet(QStringLiteral("127.0.0.1"));
    TimeSync::SyncWithTimeServer(*form, server.port());
    ASSERT_TRUE(waitForRequestEnd());
    QTest::qWait(50); // nothing more arrives
    if (GetParam().set) {
        ASSERT_EQ(clock->sets.size(), 1);
        EXPECT_EQ(clock->sets.first(), *GetParam().set);
    } else {
        EXPECT_TRUE(clock->sets.isEmpty());
    }
    EXPECT_EQ(boxes.count(), 0);
}

// The server's close marks the end of a reply, so four_then_one must not set the clock at its
// fourth byte. The closing 20 of byte_by_byte is also an ASCII space and must count as data: it
// adds 32 seconds to 06:15:28 and gives 06:16:00. The endless case sends 20 times 4096 bytes,
// 81920 in all.
INSTANTIATE_TEST_SUITE_P(
    Replies, InternetSyncTest,
    ::testing::Values(
        ServerCase{"whole", {QByteArray::fromHex("E96C4D00")}, utc(2024, 2, 6, 6, 15, 28)},
        ServerCase{"one_then_three", {QByteArray::fromHex("E9"), QByteArray::fromHex("6C4D00")},
                   utc(2024, 2, 6, 6, 15, 28)},
        ServerCase{"byte_by_byte",
                   {QByteArray::fromHex("E9"), QByteArray::fromHex("6C"), QByteArray::fromHex("4D"),
                    QByteArray::fromHex("20")},
                   utc(2024, 2, 6, 6, 16, 0)},
        ServerCase{"after_2036", {QByteArray::fromHex("00000010")}, utc(2036, 2, 7, 6, 28, 32), utc(2036, 1, 1, 0, 0, 0)},
        ServerCase{"zero", {QByteArray::fromHex("00000000")}, std::nullopt, utc(2026, 12, 22, 0, 0, 0)},
        ServerCase{"clock_fell_back", {QByteArray::fromHex("E96C4D00")}, utc(2024, 2, 6, 6, 15, 28),
                   utc(1970, 1, 1, 0, 0, 0)},
        ServerCase{"three_bytes", {QByteArray::fromHex("E96C4D")}, std::nullopt},
        ServerCase{"five_bytes", {QByteArray::fromHex("E96C4D0000")}, std::nullopt},
        ServerCase{"four_then_one", {QByteArray::fromHex("E96C4D00"), QByteArray::fromHex("01")}, std::nullopt},
        ServerCase{"nothing", {}, std::nullopt},
        ServerCase{"endless", QList<QByteArray>(20, QByteArray(4096, 'x')), std::nullopt}),
    [](const ::testing::TestParamInfo<ServerCase>& i) { return std::string(i.param.name); });

TEST_F(ClockSyncFixture, AServerThatNeverClosesIsDroppedWithoutSetting)
{
    // All four bytes arrive, but without a close the reply is not known to be whole, so the
    // time-out has to end the request without using them.
    TimeServer server({QByteArray::fromHex("E96C4D00")}, false);
    useInternet(QStringLiteral("127.0.0.1"));
    auto* timeout = form->timeConnection->findChild<QTimer*>(QStringLiteral("tmrTimeReply"));
    ASSERT_NE(timeout, nullptr);
    // Shortened before the request starts. At 150 ms the connection must still be open; the timer
    // then ends it well inside the 3000 ms wait.
    timeout->setInterval(300);
    TimeSync::SyncWithTimeServer(*form, server.port());
    QTest::qWait(150);
    EXPECT_NE(form->timeConnection->State(), nb::Winsock::sckClosed);
    ASSERT_TRUE(waitForRequestEnd(3000));
    EXPECT_TRUE(clock->sets.isEmpty());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ClockSyncFixture, ANewRequestDropsTheOneUnderWay)
{
    TimeServer stalled({QByteArray::fromHex("E9")}, false);
    TimeServer good({QByteArray::fromHex("E96C4D00")});
    useInternet(QStringLiteral("127.0.0.1"));
    TimeSync::SyncWithTimeServer(*form, stalled.port());
    // Waiting for this byte makes sure that the first request has left something behind. If the
    // second one kept it, E9 would stand before E96C4D00, five bytes in all, and the clock would
    // not be set.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->TimeReplyBuffer.size() == 1; }, 3000));
    TimeSync::SyncWithTimeServer(*form, good.port());
    ASSERT_TRUE(waitForRequestEnd());
    ASSERT_EQ(clock->sets.size(), 1);
    EXPECT_EQ(clock->sets.first(), utc(2024, 2, 6, 6, 15, 28));
}

TEST_F(ClockSyncFixture, AFailedConnectionIsClosedAndALaterRequestWorks)
{
    quint16 refused = 0;
    {
        // Port 0 lets the system pick a free port. The probe closes at the end of its block, so
        // nothing listens there any more and the connection is refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        refused = probe.serverPort();
    }
    useInternet(QStringLiteral("127.0.0.1"));
    TimeSync::SyncWithTimeServer(*form, refused);
    ASSERT_TRUE(waitForRequestEnd());
    EXPECT_TRUE(clock->sets.isEmpty());

    TimeServer good({QByteArray::fromHex("E96C4D00")});
    TimeSync::SyncWithTimeServer(*form, good.port());
    ASSERT_TRUE(waitForRequestEnd());
    EXPECT_EQ(clock->sets.size(), 1);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ClockSyncFixture, ARefusedClockChangeEndsSilently)
{
    // The reply itself is good; a non-empty refusal makes the clock answer with a failure, which
    // this route does not show to the user.
    clock->refusal = QStringLiteral("Operation not permitted");
    TimeServer server({QByteArray::fromHex("E96C4D00")});
    useInternet(QStringLiteral("127.0.0.1"));
    TimeSync::SyncWithTimeServer(*form, server.port());
    ASSERT_TRUE(waitForRequestEnd());
    QTest::qWait(20);
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
