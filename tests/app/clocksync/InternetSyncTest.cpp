/*
 * Tests the Internet time request at two levels: decoding a reply on its own, then whole requests
 * against a local server with the recording clock behind the settings window. Reply bytes gather
 * in the program state and are judged when the server closes the connection, so splitting them
 * makes no difference but a missing or extra byte spoils the reply. The clock's current time must
 * be set before a request, as it decides the era of the count. Failures on this route leave the
 * clock alone and show no message box.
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

// One reply and the instant it must give; no instant means the reply is rejected. The name becomes
// part of the test's name, so it may hold only letters, digits and underscores.
struct DecodeCase
{
    const char* name;
    QByteArray reply;
    QDateTime now; // the clock when the reply arrives
    std::optional<QDateTime> instant;
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase>
{
};

// The count names one instant per 136-year era: the one nearest the current
// clock, unless that lies more than five years away (nonsense such as 0).
TEST_P(DecodeTest, FourBytesBigEndianSince1900InTheEraOfTheClock)
{
    EXPECT_EQ(TimeProtocolReply::decode(GetParam().reply, GetParam().now), GetParam().instant) << GetParam().name;
}

// 0xE96C4D00 is 3916188928 seconds after 1900; less the 2208988800 seconds up to 1970 that is
// 2024-02-06 06:15:28. The count wraps at 2036-02-07 06:28:16, so 0x10 seen from February 2036
// means 16 seconds after that, not 1900. 0x83AA7E80 means 1970 or 2106, both too far from 2026.
// The reply ending in 0x20 guards against trimming a final byte that looks like a space.
INSTANTIATE_TEST_SUITE_P(
    Replies, DecodeTest,
    ::testing::Values(
        DecodeCase{"plain", QByteArray::fromHex("E96C4D00"), utc(2024, 1, 1, 0, 0, 0), utc(2024, 2, 6, 6, 15, 28)},
        DecodeCase{"last_byte_a_space", QByteArray::fromHex("E96C4D20"), utc(2026, 12, 22, 0, 0, 0),
                   utc(2024, 2, 6, 6, 16, 0)},
        DecodeCase{"zero_now", QByteArray::fromHex("00000000"), utc(2026, 12, 22, 0, 0, 0), std::nullopt},
        DecodeCase{"small_now", QByteArray::fromHex("00000010"), utc(2026, 12, 22, 0, 0, 0), std::nullopt},
        DecodeCase{"epoch_now", QByteArray::fromHex("83AA7E80"), utc(2026, 12, 22, 0, 0, 0), std::nullopt},
        DecodeCase{"six_years_ahead", QByteArray::fromHex("F6C6AE80"), utc(2024, 12, 1, 0, 0, 0), std::nullopt},
        DecodeCase{"epoch_then", QByteArray::fromHex("83AA7E80"), utc(1970, 1, 2, 0, 0, 0), utc(1970, 1, 1, 0, 0, 0)},
        DecodeCase{"before_the_wrap", QByteArray::fromHex("FFFFFFFF"), utc(2036, 2, 1, 0, 0, 0),
                   utc(2036, 2, 7, 6, 28, 15)},
        DecodeCase{"after_the_wrap", QByteArray::fromHex("00000010"), utc(2036, 2, 1, 0, 0, 0),
                   utc(2036, 2, 7, 6, 28, 32)},
        DecodeCase{"wrap_seen_from_after", QByteArray::fromHex("FFFFFFFF"), utc(2036, 3, 1, 0, 0, 0),
                   utc(2036, 2, 7, 6, 28, 15)},
        DecodeCase{"next_era_late", QByteArray::fromHex("83AA7E7F"), utc(2106, 1, 1, 0, 0, 0),
                   utc(2106, 2, 7, 6, 28, 15)},
        // The classic reading's lower bound stays: nothing before 1921-12-13 20:45:52.
        DecodeCase{"lowest", QByteArray::fromHex("29491C00"), utc(1921, 12, 14, 0, 0, 0),
                   utc(1921, 12, 13, 20, 45, 52)},
        DecodeCase{"below_lowest", QByteArray::fromHex("29491BFF"), utc(1921, 12, 14, 0, 0, 0), std::nullopt},
        DecodeCase{"three_bytes", QByteArray::fromHex("E96C4D"), utc(2024, 1, 1, 0, 0, 0), std::nullopt},
        DecodeCase{"five_bytes", QByteArray::fromHex("E96C4D0000"), utc(2024, 1, 1, 0, 0, 0), std::nullopt},
        DecodeCase{"empty", QByteArray(), utc(2024, 1, 1, 0, 0, 0), std::nullopt}),
    [](const ::testing::TestParamInfo<DecodeCase>& i) { return std::string(i.param.name); });

// A server script: each piece is sent separately, and no value in set means the clock must stay
// untouched. The default now lies five weeks before the usual reply, within its era and the
// five-year limit.
struct ServerCase
{
    const char* name;
    QList<QByteArray> pieces;
    std::optional<QDateTime> set;
    QDateTime now = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC); // the clock when the reply arrives
};

class InternetSyncTest : public ClockSyncFixture, public ::testing::WithParamInterface<ServerCase>
{
};

TEST_P(InternetSyncTest, SetsTheClockOnlyFromAWholeReply)
{
    TimeServer server(GetParam().pieces);
    // Set before the request, because the reply is decoded against this time.
    clock->now = GetParam().now;
    useInternet(QStringLiteral("127.0.0.1"));
    TimeSync::SyncWithTimeServer(*form, server.port());
    ASSERT_TRUE(waitForRequestEnd());
    // The connection can be closed before a wrong late change shows up, so the test lingers before
    // counting.
    QTest::qWait(50); // nothing more arrives
    if (GetParam().set) {
        ASSERT_EQ(clock->sets.size(), 1);
        EXPECT_EQ(clock->sets.first(), *GetParam().set);
    } else {
        EXPECT_TRUE(clock->sets.isEmpty());
    }
    EXPECT_EQ(boxes.count(), 0);
}

// four_then_one starts with a valid reply, so it fails if the clock is set as soon as four bytes
// are in. endless sends 20 pieces of 4096 bytes, 81920 in all, and the request must still end.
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
        ServerCase{"three_bytes", {QByteArray::fromHex("E96C4D")}, std::nullopt},
        ServerCase{"five_bytes", {QByteArray::fromHex("E96C4D0000")}, std::nullopt},
        ServerCase{"four_then_one", {QByteArray::fromHex("E96C4D00"), QByteArray::fromHex("01")}, std::nullopt},
        ServerCase{"nothing", {}, std::nullopt},
        ServerCase{"endless", QList<QByteArray>(20, QByteArray(4096, 'x')), std::nullopt}),
    [](const ::testing::TestParamInfo<ServerCase>& i) { return std::string(i.param.name); });

TEST_F(ClockSyncFixture, AServerThatNeverClosesIsDroppedWithoutSetting)
{
    // The reply is complete and valid, but without a close the program cannot know that no more
    // will follow, so it must not be used.
    TimeServer server({QByteArray::fromHex("E96C4D00")}, false);
    useInternet(QStringLiteral("127.0.0.1"));
    auto* timeout = form->timeConnection->findChild<QTimer*>(QStringLiteral("tmrTimeReply"));
    ASSERT_NE(timeout, nullptr);
    // Shortened before the request starts: the connection must still be open at 150 ms and be
    // dropped soon after 300 ms.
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
    // Waits until the first request has left a byte in the buffer. If the new request kept it, the
    // reply would be five bytes long and be rejected.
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
        // Listening on port 0 gets a free port from the system. The probe closes at the end of the
        // block, so connecting to that port is then refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        refused = probe.serverPort();
    }
    useInternet(QStringLiteral("127.0.0.1"));
    TimeSync::SyncWithTimeServer(*form, refused);
    ASSERT_TRUE(waitForRequestEnd());
    EXPECT_TRUE(clock->sets.isEmpty());

    TimeServer good({QByteArray::fromHex("E96C4D00")});
    // The same form is used again, which shows that the failed attempt left the connection ready
    // for another.
    TimeSync::SyncWithTimeServer(*form, good.port());
    ASSERT_TRUE(waitForRequestEnd());
    EXPECT_EQ(clock->sets.size(), 1);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ClockSyncFixture, ARefusedClockChangeEndsSilently)
{
    // The reply is good and the clock itself says no. The NT route reports this in a message box,
    // the Internet route does not.
    clock->refusal = QStringLiteral("Operation not permitted");
    TimeServer server({QByteArray::fromHex("E96C4D00")});
    useInternet(QStringLiteral("127.0.0.1"));
    TimeSync::SyncWithTimeServer(*form, server.port());
    ASSERT_TRUE(waitForRequestEnd());
    QTest::qWait(20);
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
