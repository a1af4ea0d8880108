#pragma once
#include "platform/protection/SecretKeyStore.h"

// A key store double whose answers the test sets; counts its calls.
class FakeKeyStore : public nb::SecretKeyStore {
public:
    bool answers = true;  // false: behaves as a keyring that does not answer
    bool writable = true;
    std::optional<QByteArray> stored;
    int reads = 0, writes = 0;

    Lookup read() override
    {
        ++reads;
        if (!answers)
            return {Status::Unavailable, {}};
        if (!stored)
            return {Status::NotFound, {}};
        return {Status::Found, *stored};
    }
    bool write(const QByteArray& key) override
    {
        ++writes;
        if (!answers || !writable)
            return false;
        stored = key;
        return true;
    }
    bool remove() override
    {
        stored.reset();
        return answers;
    }
};
