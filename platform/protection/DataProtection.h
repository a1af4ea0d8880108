#pragma once
#include "platform/protection/SecretKeyStore.h"
#include <QByteArray>
#include <QList>
#include <memory>
#include <optional>

namespace nb {

// Protects bytes for the current user: AES-256-GCM under a random per-user
// key. The key is kept in the keyring when one answers, otherwise in a 0600
// key file; unprotect tries every key the user has, so data protected while
// the keyring was away still opens. Keys are looked up once and cached.
class DataProtection {
public:
    static constexpr int KeySize = SecretKeyStore::KeySize;

    // `keyring` may be null (no keyring); `keyFile` is the fallback.
    DataProtection(std::unique_ptr<SecretKeyStore> keyring, std::unique_ptr<SecretKeyStore> keyFile);

    // The user's protection: keyring "Nimbrelle", key file "key" in `configFolder`.
    static std::unique_ptr<DataProtection> forUser(const QString& configFolder);

    // nullopt when no key could be had or kept.
    std::optional<QByteArray> protect(const QByteArray& plain);
    // nullopt when the data does not open under any of the user's keys.
    std::optional<QByteArray> unprotect(const QByteArray& data);
    // Whether the bytes have the layout protect() gives (whoever's key it was).
    static bool looksProtected(const QByteArray& data);

private:
    void loadKeys();
    std::optional<QByteArray> writeKey();

    std::unique_ptr<SecretKeyStore> m_keyring;
    std::unique_ptr<SecretKeyStore> m_keyFile;
    bool m_loaded = false;
    bool m_keyringAnswers = false;
    std::optional<QByteArray> m_keyringKey;
    std::optional<QByteArray> m_fileKey;
};

} // namespace nb
