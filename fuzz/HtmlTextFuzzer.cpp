// An HTML part reduced to the text the message window shows.
#include "fuzz/FuzzSupport.h"
#include "platform/pop3/HtmlText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)nb::HtmlText::toPlainText(QString::fromUtf8(nbfuzz::bytes(data, size)));
    return 0;
}
