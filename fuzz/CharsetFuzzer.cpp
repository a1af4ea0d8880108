// Text bytes in a charset the message names: the first line is the label,
// the rest the bytes.
#include "fuzz/FuzzSupport.h"
#include "platform/pop3/CharsetDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray in = nbfuzz::bytes(data, size);
    const qsizetype cut = in.indexOf('\n');
    const QByteArray charset = cut < 0 ? QByteArray() : in.left(cut);
    const QByteArray text = cut < 0 ? in : in.mid(cut + 1);
    (void)nb::CharsetDecoder::decode(text, charset);
    (void)nb::CharsetDecoder::decodeUnlabelled(text);
    (void)nb::CharsetDecoder::windows1252(text);
    return 0;
}
