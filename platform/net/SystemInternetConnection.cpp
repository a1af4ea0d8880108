/*
 * Decides whether the machine is connected by asking two sources in turn. connectedState() first
 * takes the reachability reported by Qt's backend; only if that is switched off, absent or
 * undecided does it fall back to routeState(), which looks for a default route over a usable
 * interface. The options set at construction choose the sources and let the route files and the
 * interface test be replaced.
 */
#include "platform/net/SystemInternetConnection.h"

#include "platform/net/RouteTable.h"

#include <QCoreApplication>
#include <QNetworkInformation>
#include <QNetworkInterface>

#include <algorithm>

namespace nb {

namespace {

bool interfaceUpByQt(const QString& name)
{
    const QNetworkInterface nic = QNetworkInterface::interfaceFromName(name);
    if (!nic.isValid())
        return false;
    const auto f = nic.flags();
    return f.testFlag(QNetworkInterface::IsUp) && f.testFlag(QNetworkInterface::IsRunning) &&
           !f.testFlag(QNetworkInterface::IsLoopBack);
}

QNetworkInformation* networkInformation()
{
    // The backend is a process-wide singleton of Qt; it needs the application object.
    if (!QCoreApplication::instance())
        return nullptr;
    // Loaded on first need; the result is still null when no backend could be loaded, and the
    // caller then goes on to the routes.
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadDefaultBackend();
    return QNetworkInformation::instance();
}

} // namespace

SystemInternetConnection::SystemInternetConnection()
    : SystemInternetConnection(Options{})
{
}

SystemInternetConnection::SystemInternetConnection(Options options)
    : m_options(std::move(options))
{
    // Filled in here so that routeState() can call it unchecked; calling an empty std::function
    // throws.
    if (!m_options.interfaceUsable)
        m_options.interfaceUsable = interfaceUpByQt;
}

bool SystemInternetConnection::routeState(QString& name) const
{
    QStringList up;
    for (const QString& nic : RouteTable::defaultRouteInterfaces(m_options.routePath, m_options.ipv6RoutePath))
        if (m_options.interfaceUsable(nic))
            up.append(nic);
    if (up.isEmpty())
        return false;
    // A set has no fixed order, so sorting keeps the name the same from call to call: with wlan0
    // and eth0 up, it is eth0.
    std::sort(up.begin(), up.end());
    name = up.first();
    return true;
}

bool SystemInternetConnection::connectedState(int32_t& flags, QString& name)
{
    flags = 0;
    name.clear();
    try {
        if (m_options.useNetworkInformation) {
            if (QNetworkInformation* info = networkInformation()) {
                switch (info->reachability()) {
                // A definite answer, so the routes are not consulted even if a default route
                // exists.
                case QNetworkInformation::Reachability::Disconnected:
                    flags = Offline;
                    return false;
                case QNetworkInformation::Reachability::Local:
                case QNetworkInformation::Reachability::Site:
                case QNetworkInformation::Reachability::Online:
                    // A mail server on the local network is reachable too.
                    flags = Lan | Configured;
                    name = info->backendName();
                    return true;
                // Leaves the switch without an answer and goes on to the route check.
                case QNetworkInformation::Reachability::Unknown:
                    break;
                }
            }
        }
        if (routeState(name)) {
            flags = Lan | Configured;
            return true;
        }
        flags = Offline;
        return false;
    } catch (...) {
        // After an exception nothing is known, so not even Offline is set, and a name already
        // filled in is cleared.
        flags = 0;
        name.clear();
        return false;
    }
}

} // namespace nb
