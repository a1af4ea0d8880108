// A Date header.
#include "fuzz/FuzzSupport.h"
#include "platform/pop3/MailDate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Both calls get the same raw bytes; their results are dropped, as only crashes matter.
    const QByteArray raw = nbfuzz::bytes(data, size);
    (void)nb::MailDate::parse(raw);
    (void)nb::MailDate::display(raw);
    return 0;
}
