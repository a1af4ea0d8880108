#pragma once
#include <QString>
#include <cstdint>

namespace nb {

// Whether the machine is connected, in the terms the online test reads:
// connectedState() answers true when a connection is up and fills the
// connection-state flags and a name for the connection.
class InternetConnection
{
public:
    static constexpr int32_t Modem = 0x01;
    static constexpr int32_t Lan = 0x02;
    static constexpr int32_t Proxy = 0x04;
    static constexpr int32_t RasInstalled = 0x10;
    static constexpr int32_t Offline = 0x20;
    static constexpr int32_t Configured = 0x40;

    virtual ~InternetConnection() = default;
    // Never throws; any failure is a false answer with the flags it could tell.
    virtual bool connectedState(int32_t& flags, QString& name) = 0;
};

} // namespace nb
