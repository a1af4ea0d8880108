// A character folder's manifest, read as the character list reads every
// folder it finds, and then asked what a character is asked.
#include "fuzz/FuzzSupport.h"
#include "fuzz/ScratchFile.h"
#include "platform/agent/CharacterManifest.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    nbfuzz::coreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    nbfuzz::writeScratch(QStringLiteral("manifest.json"), nbfuzz::bytes(data, size));
    nb::CharacterManifest manifest;
    QString error;
    if (!manifest.read(nbfuzz::scratchFolder(), &error))
        return 0;
    for (const QString& name : manifest.animationNames())
        (void)manifest.find(name);
    for (auto it = manifest.states.cbegin(); it != manifest.states.cend(); ++it) {
        const int n = manifest.stateCount(it.key());
        for (int pick = 0; pick < n && pick < 4; ++pick)
            (void)manifest.stateAnimation(it.key(), pick);
    }
    return 0;
}
