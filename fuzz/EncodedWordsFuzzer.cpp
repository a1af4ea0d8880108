// Header text with encoded words, as Subject and From hold it.
#include "fuzz/FuzzSupport.h"
#include "platform/pop3/EncodedWords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)nb::EncodedWords::decode(nbfuzz::bytes(data, size));
    return 0;
}
