// The list of time servers beside the program.
#include "app/clocksync/TimeServerFile.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ScratchFile.h"

// Runs each input through the time server list's parser twice, from memory and from a scratch
// file; both results are dropped, so nothing is compared.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    nbfuzz::coreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = nbfuzz::bytes(data, size);
    (void)TimeServerFile::parse(bytes);
    (void)TimeServerFile::read(nbfuzz::writeScratch(QStringLiteral("TimeServers.txt"), bytes));
    return 0;
}
