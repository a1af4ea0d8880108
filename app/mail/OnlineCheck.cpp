/*
 * Turns the connection layer's answer into a yes or no, with an exception counting as not
 * connected.
 */
#include "app/mail/OnlineCheck.h"

#include "platform/net/InternetConnection.h"

namespace OnlineCheck {

bool GetConnectionState(nb::InternetConnection& connection, int32_t& Flags, QString& Name)
{
    Flags = 0;
    Name.clear();
    try {
        return connection.connectedState(Flags, Name);
    } catch (...) {
        return false;
    }
}

bool IsOnline(nb::InternetConnection& connection)
{
    int32_t flags = 0;
    QString name;
    const bool connected = GetConnectionState(connection, flags, name);
    // Tested before the result, because the layer may report a connection while this flag is set.
    if (flags & nb::InternetConnection::Offline)
        return false;
    return connected;
}

} // namespace OnlineCheck
