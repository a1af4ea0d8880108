// The bytes a TIME server answers.
#include "app/clocksync/TimeProtocolReply.h"
#include "fuzz/FuzzSupport.h"

#include <QDateTime>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A fixed clock, so a found input reproduces on any day.
    static const QDateTime now = QDateTime::fromSecsSinceEpoch(1798243200, Qt::UTC);
    (void)TimeProtocolReply::decode(nbfuzz::bytes(data, size), now);
    return 0;
}
