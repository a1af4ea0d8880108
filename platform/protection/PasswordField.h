#pragma once
#include <QString>
#include <optional>

namespace nb {

class DataProtection;

// The stored form of a password: standard Base64 of the protected bytes of
// the password as UTF-16LE; the empty password is the empty field. A field
// that is not Base64 or does not unprotect is itself a plain password.
class PasswordField {
public:
    // nullopt when the password could not be protected: nothing is ever
    // stored in clear, so the caller keeps the old field.
    static std::optional<QString> toField(const QString& password, DataProtection& protection);
    static QString fromField(const QString& field, DataProtection& protection);
    // A field in the protected layout that none of the user's keys opens (its
    // key is away or gone). fromField gives such a field back as it is.
    static bool isUnopened(const QString& field, DataProtection& protection);
    static bool isStandardBase64(const QString& text);
};

} // namespace nb
