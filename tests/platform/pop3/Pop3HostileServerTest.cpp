#include "platform/pop3/Pop3Client.h"
#include "tests/platform/pop3/HostilePop3Cases.h"
#include "tests/platform/pop3/QtPrinters.h"

#include <gtest/gtest.h>

using nbtest::HostilePop3Case;

namespace {

class Pop3HostileServer : public ::testing::TestWithParam<HostilePop3Case>
{
};

// Each case: the walk ends within the time-out plus a second, with a reason
// that says what went wrong, and the same control then checks a sound
// server as if nothing had happened.
TEST_P(Pop3HostileServer, EndsInTimeWithAClearReasonAndTheNextAccountIsChecked)
{
    const HostilePop3Case& c = GetParam();
    nbtest::HostileServers servers(c);
    ASSERT_TRUE(servers.listening);

    nb::Pop3Client client;
    client.setTimeout(nbtest::HostileTimeout);
    client.setUserName("ann");
    client.setPassword("secret");
    client.setHostName(servers.hostileHost);
    const nbtest::HostileWalk walk = nbtest::walkMailbox(client);
    EXPECT_LE(walk.elapsedMs, (nbtest::HostileTimeout + 1) * 1000);
    EXPECT_EQ(walk.result, c.result) << walk.failedCall.toStdString() << ": " << walk.reason.toStdString();
    EXPECT_TRUE(walk.reason.contains(QString::fromLatin1(c.reason), Qt::CaseInsensitive))
        << walk.reason.toStdString();
    if (c.result == nb::Pop3Ok) {
        EXPECT_EQ(walk.listed, 2); // both messages the hostile server really has
    }

    client.setHostName(servers.sound.hostAndPort());
    const nbtest::HostileWalk next = nbtest::walkMailbox(client);
    EXPECT_EQ(next.failedCall, "") << next.reason.toStdString();
    EXPECT_EQ(next.listed, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, Pop3HostileServer, ::testing::ValuesIn(nbtest::hostilePop3Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
