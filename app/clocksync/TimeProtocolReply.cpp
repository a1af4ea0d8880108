#include "app/clocksync/TimeProtocolReply.h"

std::optional<QDateTime> TimeProtocolReply::decode(const QByteArray& reply)
{
    if (reply.size() != 4)
        return std::nullopt;
    const auto b = [&](int i) { return int64_t(uint8_t(reply[i])); };
    const int64_t n = (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
    if (n == 0)
        return std::nullopt;
    // The era that puts n nearest the floor.
    const int64_t era = FloorSince1900 > n ? (FloorSince1900 - n + Era / 2) / Era : 0;
    const int64_t seconds = n + era * Era;
    if (seconds < FloorSince1900)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(seconds - SecondsFrom1900To1970, Qt::UTC);
}
