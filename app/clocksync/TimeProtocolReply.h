#pragma once
#include <QByteArray>
#include <QDateTime>
#include <cstdint>
#include <optional>

// A TIME protocol answer: four bytes, big-endian, seconds since 1900-01-01
// 00:00:00 UTC. The 32-bit count wraps every 136 years (first on 2036-02-07
// 06:28:16), so the count names one instant per era. The PC's own clock is
// what a sync corrects, so it cannot say which era is meant: the count is
// read in the era nearest a fixed floor, the start of the year this program
// was written in. No true answer lies before it; such an answer, and 0 (a
// server with nothing to say), are refused.
class TimeProtocolReply
{
public:
    static constexpr int64_t SecondsFrom1900To1970 = 2208988800LL;
    static constexpr int64_t Era = 4294967296LL;
    // 2024-01-01 00:00:00 UTC, in seconds since 1900.
    static constexpr int64_t FloorSince1900 = 3913056000LL;

    // The instant the reply names; nothing unless it is exactly four bytes
    // and a sensible answer.
    static std::optional<QDateTime> decode(const QByteArray& reply);
};
