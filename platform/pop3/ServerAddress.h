#pragma once
#include <QString>
#include <cstdint>

namespace nb {

// A server text as the user types it: "host", "host:port", "[v6]:port" or a
// bare IPv6 address, optionally after "pop3s://" (TLS from the first byte on
// any port) or "pop3://". A port outside 1..65535 makes the text invalid.
struct ServerAddress
{
    QString host;
    quint16 port = 0;
    bool valid = false;
    bool tlsScheme = false;

    // pop3s:// or port 995: POP3 over TLS from the first byte.
    bool implicitTls() const { return tlsScheme || port == 995; }

    static ServerAddress parse(const QString& text, quint16 defaultPort);
};

} // namespace nb
