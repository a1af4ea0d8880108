#pragma once
#include <QByteArray>

namespace nb {

// Where the per-user protection key is kept.
class SecretKeyStore {
public:
    // Bytes of the key (AES-256); a stored key of any other length is not one.
    static constexpr int KeySize = 32;

    enum class Status { Found, NotFound, Unavailable };
    struct Lookup {
        Status status = Status::Unavailable;
        QByteArray key; // when Found
    };

    virtual ~SecretKeyStore() = default;
    virtual Lookup read() = 0;
    // False when the key could not be kept.
    virtual bool write(const QByteArray& key) = 0;
    virtual bool remove() = 0;
};

} // namespace nb
