#include "platform/net/RouteTable.h"
#include "platform/net/SystemInternetConnection.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using nb::InternetConnection;
using nb::RouteTable;
using nb::SystemInternetConnection;

namespace {

// The column titles as in /proc/net/route; the test bodies hold the rows that follow them.
const QByteArray RouteHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// One IPv4 table without its header line, and the interfaces expected from it in sorted order.
struct V4Case
{
    const char* what;
    QByteArray body;
    QStringList expected;
};

class RouteTableV4 : public testing::TestWithParam<V4Case>
{
};

TEST_P(RouteTableV4, FindsUsableDefaultRoutes)
{
    QStringList got = RouteTable::defaultRouteInterfacesV4(RouteHeader + GetParam().body).values();
    // Sorting makes the comparison independent of the order in which the interfaces come out.
    got.sort();
    EXPECT_EQ(got, GetParam().expected) << GetParam().what;
}

// A row counts when destination and mask are both 0, the up bit (1) is set and the reject bit
// (0200) is not. So 0003 (up, gateway) passes, 0002 is down and 0201 is rejected. A gateway is not
// needed: tun0 with flags 0001 counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, RouteTableV4,
    testing::Values(
        V4Case{"default via gateway", "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", {"eth0"}},
        V4Case{"only a subnet route", "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", {}},
        V4Case{"default route down", "wlan0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", {}},
        V4Case{"reject default route", "eth1\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n", {}},
        V4Case{"destination 0 with a mask is no default", "eth0\t00000000\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n", {}},
        V4Case{"two interfaces", "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                                 "tun0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", {"eth0", "tun0"}},
        V4Case{"garbage lines", "x\n\n\tjunk 00000000 zz\neth0 00000000 0 nothex 0 0 0 00000000\n", {}},
        V4Case{"empty table", "", {}}));

TEST(RouteTableV6, DefaultRoutesOnlyWhenUpAndNotRejected)
{
    // The first row is a subnet with prefix length 40 hex, so no default. The second has prefix 00
    // and flags 3, up with a gateway. The third is a default on lo, but its flags 00200200 hold
    // the reject bit and lack the up bit. That leaves eth0.
    const QByteArray table =
        "fd000000000000000000000000000000 40 00000000000000000000000000000000 00 00000000000000000000000000000000 "
        "00000100 00000001 00000000 00000001     eth0\n"
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fd000000000000000000000000000001 "
        "00000400 00000002 00000000 00000003     eth0\n"
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 00000000000000000000000000000000 "
        "ffffffff 00000001 00000000 00200200       lo\n";
    EXPECT_EQ(RouteTable::defaultRouteInterfacesV6(table).values(), QStringList{"eth0"});
    EXPECT_TRUE(RouteTable::defaultRouteInterfacesV6("not a table\n").isEmpty());
}

TEST(RouteTable, UnreadableFilesGiveNothing)
{
    EXPECT_TRUE(RouteTable::defaultRouteInterfaces("/nonexistent/route", "/nonexistent/ipv6_route").isEmpty());
}

class RouteFallback : public testing::Test
{
protected:
    // A fatal failure in SetUp() keeps the test body from running without a folder to write to.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Builds a connection that judges by the given IPv4 rows alone: network information is
    // switched off and the IPv6 table is empty. The list of usable interfaces is captured by value
    // because the function object outlives this call.
    SystemInternetConnection withRoutes(const QByteArray& v4, QStringList usable)
    {
        write("route", RouteHeader + v4);
        write("ipv6_route", "");
        SystemInternetConnection::Options o;
        o.useNetworkInformation = false;
        o.routePath = dir.filePath("route");
        o.ipv6RoutePath = dir.filePath("ipv6_route");
        o.interfaceUsable = [usable](const QString& nic) { return usable.contains(nic); };
        return SystemInternetConnection(o);
    }
    void write(const QString& name, const QByteArray& data)
    {
        // The file is closed when f goes out of scope, so the data is on hand before the
        // connection reads it.
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QTemporaryDir dir;
};

TEST_F(RouteFallback, UsableInterfaceWithDefaultRouteIsConnected)
{
    auto c = withRoutes("eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", {"eth0"});
    // Starting from -1, with every bit set, the offline check below passes only if the call really
    // writes the flags.
    int32_t flags = -1;
    QString name;
    EXPECT_TRUE(c.connectedState(flags, name));
    EXPECT_EQ(name, "eth0");
    EXPECT_EQ(flags & InternetConnection::Offline, 0);
    EXPECT_NE(flags & InternetConnection::Lan, 0);
}

TEST_F(RouteFallback, DefaultRouteOnADownOrLoopbackInterfaceIsOffline)
{
    // eth0 has the default route but is not usable, and lo is usable but has no route. Neither
    // half is enough.
    auto c = withRoutes("eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", {"lo"});
    int32_t flags = 0;
    // The old name must be cleared when there is no connection.
    QString name = "stale";
    EXPECT_FALSE(c.connectedState(flags, name));
    EXPECT_TRUE(name.isEmpty());
    EXPECT_NE(flags & InternetConnection::Offline, 0);
}

TEST_F(RouteFallback, NoDefaultRouteIsOffline)
{
    // Here the interface is usable, but its one route leads to a subnet.
    auto c = withRoutes("eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", {"eth0"});
    int32_t flags = 0;
    QString name;
    EXPECT_FALSE(c.connectedState(flags, name));
    EXPECT_NE(flags & InternetConnection::Offline, 0);
}

TEST(SystemConnection, AnswerAndFlagsAgreeOnThisMachine)
{
    SystemInternetConnection c;
    int32_t flags = 0;
    QString name;
    const bool connected = c.connectedState(flags, name);
    // Whatever this machine's network: a "connected" answer never carries the offline bit.
    if (connected)
        EXPECT_EQ(flags & InternetConnection::Offline, 0);
    else
        EXPECT_NE(flags & InternetConnection::Offline, 0);
}

} // namespace
