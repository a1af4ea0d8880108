#pragma once
#include "platform/protection/SecretKeyStore.h"
#include <QString>

namespace nb {

// The key in a file only the user may read (mode 0600), for desktops without
// a keyring. Written atomically; a file of the wrong size counts as no key.
class KeyFileStore : public SecretKeyStore {
public:
    explicit KeyFileStore(QString path);
    Lookup read() override;
    bool write(const QByteArray& key) override;
    bool remove() override;
    QString path() const { return m_path; }

private:
    QString m_path;
};

} // namespace nb
