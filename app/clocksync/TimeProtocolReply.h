#pragma once
#include <QByteArray>
#include <QDateTime>
#include <cstdint>
#include <optional>

// A TIME protocol answer: four bytes, big-endian, seconds since 1900-01-01
// 00:00:00 UTC. The 32-bit count wraps every 136 years (first on 2036-02-07
// 06:28:16), so the count names one instant per era; the one nearest the
// current clock is meant. An answer that lands far from the current clock
// (a server sending 0, say) is nonsense and refused, as is an instant before
// 1921-12-13 20:45:52, which the classic 32-bit reading never produced.
class TimeProtocolReply
{
public:
    static constexpr int64_t SecondsFrom1900To1970 = 2208988800LL;
    static constexpr int64_t Era = 4294967296LL;
    // Counts below this, read in the first era, lie before 1921-12-13 20:45:52.
    static constexpr int64_t LowestCount = 692657152LL;
    // How far from the current clock an answer may lie.
    static constexpr int64_t MaxSecondsFromClock = 5LL * 366 * 24 * 3600;

    // The instant the reply names, given the current clock; nothing unless it
    // is exactly four bytes and a sensible answer.
    static std::optional<QDateTime> decode(const QByteArray& reply, const QDateTime& now);
};
