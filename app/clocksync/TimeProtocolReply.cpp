#include "app/clocksync/TimeProtocolReply.h"

std::optional<QDateTime> TimeProtocolReply::decode(const QByteArray& reply)
{
    if (reply.size() != 4)
        return std::nullopt;
    const auto b = [&](int i) { return int64_t(uint8_t(reply[i])); };
    int64_t n = (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
    if (n < SecondsFrom1900To1970)
        n += Era;
    return QDateTime::fromSecsSinceEpoch(n - SecondsFrom1900To1970, Qt::UTC);
}
