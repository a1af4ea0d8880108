// The bytes a TIME server answers.
#include "app/clocksync/TimeProtocolReply.h"
#include "fuzz/FuzzSupport.h"

#include <QDateTime>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)TimeProtocolReply::decode(nbfuzz::bytes(data, size));
    return 0;
}
