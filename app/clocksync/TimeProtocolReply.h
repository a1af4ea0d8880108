#pragma once
#include <QByteArray>
#include <QDateTime>
#include <cstdint>
#include <optional>

// A TIME protocol answer: four bytes, big-endian, seconds since 1900-01-01
// 00:00:00 UTC. The 32-bit count wraps on 2036-02-07 06:28:16; counts below
// the one of 1970 are read as the next era, so the answer covers 1970 to 2106.
class TimeProtocolReply
{
public:
    static constexpr int64_t SecondsFrom1900To1970 = 2208988800LL;
    static constexpr int64_t Era = 4294967296LL;

    // The instant the reply names; nothing unless it is exactly four bytes.
    static std::optional<QDateTime> decode(const QByteArray& reply);
};
