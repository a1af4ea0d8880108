#pragma once
#include <QString>
#include <cstdint>

struct Account;

// The tray tip after an account's check failed: the account and the reason,
// e.g. "Work: wrong user name or password", within the tip's 63 characters
// (the account's name is shortened, never the reason). It never holds the
// password.
class AccountFailureTip {
public:
    static constexpr int MaxLength = 63;

    // After a failed log-in: `code` and `error` are the POP3 control's
    // result code and error text.
    static QString forLogIn(const Account& account, int32_t code, const QString& error);
    // The stored password could not be opened: no key of the user opens it.
    static QString forLockedPassword(const Account& account);
    // The account logged in without TLS: the password went unencrypted.
    static QString forClearText(const Account& account);
    // The check found the computer offline and polled nothing.
    static QString offline();

private:
    static QString compose(const Account& account, const QString& reason);
};
