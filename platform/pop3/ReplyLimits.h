#pragma once
#include <QtGlobal>

namespace nb {

// How large a POP3 reply may be, by what the session knows about it. A
// server's claims (the message count, a message's listed size) only ever
// lower what is read or widen a bound; nothing is allocated by them.
//
// Time is bounded with the size: every reply must end within the time-out
// from its command, extended by the time the bytes received so far take at
// MinimumRate. A large message on a slow link still arrives; a server that
// drips, or talks without end, is cut off.
class ReplyLimits
{
public:
    // About a slow mobile link (1 Mbit/s).
    static constexpr qint64 MinimumRate = 128 * 1024; // bytes per second
    // The highest message number the control can be asked for (32-bit).
    static constexpr qint64 HighestNumber = INT32_MAX;

    // CAPA: a few dozen short lines.
    static constexpr qint64 Capabilities = 64 * 1024;
    // A message whose size no listing gave, and the most any message may be.
    static constexpr qint64 UnlistedMessage = 256 * 1024 * 1024;
    static constexpr qint64 LargestMessage = 1024 * 1024 * 1024;

    // UIDL or LIST without argument: a line per message ("n id", the ID at
    // most 70 characters) plus a few stray ones; beyond a million messages
    // the listing is cut off rather than read for minutes.
    static qint64 listing(qint64 messages)
    {
        constexpr qint64 lineBytes = 128;
        constexpr qint64 mostLines = 1 << 20;
        return (qBound<qint64>(0, messages, mostLines) + 64) * lineBytes;
    }

    // RETR (or TOP) of a message LIST gave listedSize octets, counted as
    // LIST counts them (line ends as CRLF, without dot-stuffing); room is
    // left for servers that count line ends as one byte. -1: not listed.
    static qint64 message(qint64 listedSize)
    {
        if (listedSize < 0)
            return UnlistedMessage;
        return qMin(listedSize + listedSize / 4 + 4096, LargestMessage);
    }
};

} // namespace nb
