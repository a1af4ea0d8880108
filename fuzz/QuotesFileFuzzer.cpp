// The quotes file: its index, and a few of its lines read back.
#include "app/character/Quotes.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ScratchFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    nbfuzz::coreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = nbfuzz::writeScratch(QStringLiteral("quotes.txt"), nbfuzz::bytes(data, size));
    const QList<int16_t> index = Quotes::LoadQuoteIndex(path);
    for (double r : {0.0, 0.5, 0.999})
        (void)Quotes::GetQuote(path, Quotes::ChooseQuote(index, r));
    return 0;
}
