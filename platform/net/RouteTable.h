#pragma once
#include <QByteArray>
#include <QSet>
#include <QString>

namespace nb {

// The kernel's routing tables as /proc/net/route and /proc/net/ipv6_route
// print them. Only what the online test needs is read: which interfaces
// carry a usable default route.
class RouteTable
{
public:
    // Interfaces with an IPv4 route to 0.0.0.0/0 that is up and not a reject route.
    static QSet<QString> defaultRouteInterfacesV4(const QByteArray& procNetRoute);
    // Interfaces with an IPv6 route to ::/0 that is up and not a reject route.
    static QSet<QString> defaultRouteInterfacesV6(const QByteArray& procNetIpv6Route);
    // Both tables read from the given files; a file that cannot be read adds nothing.
    static QSet<QString> defaultRouteInterfaces(const QString& routePath = QStringLiteral("/proc/net/route"),
                                                const QString& ipv6RoutePath = QStringLiteral("/proc/net/ipv6_route"));
};

} // namespace nb
