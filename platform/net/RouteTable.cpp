/*
 * Picks the interfaces of default routes out of the kernel's two text tables. Each parser splits a
 * line into columns, keeps it if destination and mask or prefix length are all zeros and the flags
 * allow use, and collects the interface name in a set, so several routes over one interface count
 * once.
 */
#include "platform/net/RouteTable.h"

#include <QFile>
#include <QList>

namespace nb {

namespace {

constexpr uint32_t RtfUp = 0x0001;
constexpr uint32_t RtfReject = 0x0200;

// The flags are hexadecimal text: 0003 has the up bit and passes, 0201 is up but a reject route
// and fails. Text that does not parse fails too.
bool usable(const QByteArray& flagsHex)
{
    bool ok = false;
    const uint32_t flags = flagsHex.toUInt(&ok, 16);
    return ok && (flags & RtfUp) && !(flags & RtfReject);
}

bool allZero(const QByteArray& hex)
{
    // An empty field must not pass as zero, which the loop alone would let it do.
    if (hex.isEmpty())
        return false;
    for (char c : hex)
        if (c != '0')
            return false;
    return true;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // /proc files report size 0: read to the end instead of by size.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

QSet<QString> RouteTable::defaultRouteInterfacesV4(const QByteArray& procNetRoute)
{
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
    QSet<QString> result;
    const QList<QByteArray> lines = procNetRoute.split('\n');
    // Starts at 1 because the first line holds the column titles.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].simplified().split(' ');
        if (f.size() < 8)
            continue;
        if (allZero(f[1]) && allZero(f[7]) && usable(f[3]))
            result.insert(QString::fromLatin1(f[0]));
    }
    return result;
}

QSet<QString> RouteTable::defaultRouteInterfacesV6(const QByteArray& procNetIpv6Route)
{
    // dest dest_prefixlen src src_prefixlen next_hop metric refcnt use flags iface
    QSet<QString> result;
    for (const QByteArray& line : procNetIpv6Route.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 10)
            continue;
        if (allZero(f[0]) && allZero(f[1]) && usable(f[8]))
            result.insert(QString::fromLatin1(f[9]));
    }
    return result;
}

QSet<QString> RouteTable::defaultRouteInterfaces(const QString& routePath, const QString& ipv6RoutePath)
{
    return defaultRouteInterfacesV4(readAll(routePath)).unite(defaultRouteInterfacesV6(readAll(ipv6RoutePath)));
}

} // namespace nb
