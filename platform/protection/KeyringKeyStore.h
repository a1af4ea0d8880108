#pragma once
#include "platform/protection/SecretKeyStore.h"
#include <QString>

namespace nb {

// The key in the desktop's Secret Service keyring (through QtKeychain). Every
// call waits at most `timeoutMs` for an answer; no answer counts as no keyring.
class KeyringKeyStore : public SecretKeyStore {
public:
    explicit KeyringKeyStore(QString service = QStringLiteral("Nimbrelle"),
                             QString account = QStringLiteral("password-key"),
                             int timeoutMs = 5000);
    Lookup read() override;
    bool write(const QByteArray& key) override;
    bool remove() override;

private:
    QString m_service;
    QString m_account;
    int m_timeoutMs;
};

} // namespace nb
