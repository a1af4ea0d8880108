#pragma once
#include "app/settings/Account.h"
#include <QString>

// An account as one stored text: Description|Server|Username|Password|Include.
// A "|" or "%" in the description, server or user name is written as %7C or
// %25 and the record then ends in a sixth field "%", which tells this reader
// to decode them; records without that field are read exactly as written, so
// every older store reads as before, and older readers ignore the sixth field.
// A seventh field, after the marker or an empty sixth one, holds the server
// the account has logged in to over TLS (absent: none yet).
class AccountRecord {
public:
    enum class Kind {
        End,        // empty value or empty description: the list ends here
        Unreadable, // fewer than five fields, or a fifth that is not a number
        Account
    };
    struct Parsed {
        Kind kind = Kind::End;
        Account account; // Password holds the stored field, not yet unprotected
    };

    static Parsed parse(const QString& value);
    // `passwordField` is the already protected password.
    static QString join(const Account& account, const QString& passwordField);
};
