/*
 * Turns a four-byte time reply into a UTC instant, using the current clock to settle which era the
 * count belongs to.
 */
#include "app/clocksync/TimeProtocolReply.h"

#include <cstdlib>

std::optional<QDateTime> TimeProtocolReply::decode(const QByteArray& reply, const QDateTime& now)
{
    if (reply.size() != 4 || !now.isValid())
        return std::nullopt;
    const auto b = [&](int i) { return int64_t(uint8_t(reply[i])); };
    const int64_t n = (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
    // Seconds since 1900 of the current clock, and the era that puts n nearest it.
    const int64_t clock = now.toSecsSinceEpoch() + SecondsFrom1900To1970;
    // Adding half an era rounds to the nearest one: with the clock at Era - 10 and n = 5, era is
    // 1, so the result lies 15 seconds ahead.
    int64_t era = clock >= n ? (clock - n + Era / 2) / Era : 0;
    const int64_t seconds = n + era * Era;
    if (std::llabs(seconds - clock) > MaxSecondsFromClock)
        return std::nullopt;
    if (era == 0 && n < LowestCount)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(seconds - SecondsFrom1900To1970, Qt::UTC);
}
