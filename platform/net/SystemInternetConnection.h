#pragma once
#include "platform/net/InternetConnection.h"

#include <functional>

namespace nb {

// The desktop's own view of the connection: the network-information backend
// of Qt (NetworkManager or GLib's network monitor) when one is loaded and
// knows the answer; otherwise a non-loopback interface that is up and has a
// default route counts as connected. A disconnected network sets Offline.
class SystemInternetConnection final : public InternetConnection
{
public:
    struct Options
    {
        // Ask Qt's network-information backend first.
        bool useNetworkInformation = true;
        QString routePath = QStringLiteral("/proc/net/route");
        QString ipv6RoutePath = QStringLiteral("/proc/net/ipv6_route");
        // Whether the named interface is up, running and not a loopback
        // interface; unset asks QNetworkInterface.
        std::function<bool(const QString&)> interfaceUsable;
    };

    SystemInternetConnection();
    explicit SystemInternetConnection(Options options);

    bool connectedState(int32_t& flags, QString& name) override;

    // The fallback alone: true and the interface's name when a usable
    // interface has a default route.
    bool routeState(QString& name) const;

private:
    Options m_options;
};

} // namespace nb
