#pragma once
#include <cstdint>

namespace nb {

// Result codes of the POP3 control; 0 means the last call worked.
enum Pop3Result : int32_t {
    Pop3Ok = 0,
    Pop3NotConnected = 1,     // no session: log in first
    Pop3ConnectFailed = 2,    // host not found, refused, unreachable
    Pop3TlsFailed = 3,        // handshake or certificate check failed, or STLS refused
    Pop3AuthFailed = 4,       // user name or password refused
    Pop3Timeout = 5,          // no answer within the time-out, or one that did not end in time
    Pop3ServerError = 6,      // the server answered -ERR
    Pop3ProtocolError = 7,    // not POP3, a status line over 64 KiB, or an answer longer than it may be
    Pop3ConnectionLost = 8,   // the server closed the connection
    Pop3NoSuchMessage = 9,    // message number outside 1..count
    Pop3Busy = 10,            // called again while a call was still waiting
};

} // namespace nb
