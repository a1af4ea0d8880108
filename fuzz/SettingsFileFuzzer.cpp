// The user's settings file as a hand edit may leave it: read, written, read.
#include "fuzz/FuzzSupport.h"
#include "fuzz/ScratchFile.h"
#include "platform/settings/SettingsStore.h"
#include "platform/settings/UnclosedSectionLines.h"
#include <cstdlib>

// Each input is taken as a settings file. The bytes first go through UnclosedSectionLines alone,
// then through a SettingsStore on a scratch copy, which is read, changed and read again. Broken
// promises end in abort(), so the fuzzer records the input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    nbfuzz::coreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = nbfuzz::bytes(data, size);
    // Dropping the unclosed section lines leaves none behind.
    if (const auto once = nb::UnclosedSectionLines::removed(bytes)) {
        // A result means something was dropped, so it must be strictly shorter, and a second pass
        // must find nothing.
        if (once->size() >= bytes.size() || nb::UnclosedSectionLines::removed(*once))
            std::abort();
    }
    nb::SettingsStore store(nbfuzz::writeScratch(QStringLiteral("Nimbrelle.conf"), bytes));
    (void)store.value(QStringLiteral("ServerList"), QStringLiteral("Server1"));
    (void)store.value(QStringLiteral("Setup"), QStringLiteral("Interval"));
    // However damaged the file, the store has to accept new values.
    if (!store.setValues({{QStringLiteral("Setup"), QStringLiteral("Xpos"), QStringLiteral("12")},
                          {QStringLiteral("ServerList"), QStringLiteral("Server2"), QString()}}))
        std::abort();
    if (store.value(QStringLiteral("Setup"), QStringLiteral("Xpos")) != QStringLiteral("12"))
        std::abort();
    return 0;
}
