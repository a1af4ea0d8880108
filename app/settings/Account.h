#pragma once
#include <QString>
#include <cstdint>

// One POP3 account of the account list. Password is always the plain
// password in memory; only the store keeps it protected.
struct Account {
    QString Description;
    QString Server;
    QString Username;
    QString Password;
    int16_t Include = 0; // 1: polled by the mail check
    // The server, as Server wrote it, that this account has logged in to over
    // TLS (stored). While it is Server the account never logs in in clear
    // text again; a changed server starts without it.
    QString SecureServer = {};
    // Its last log-in in this run sent the password unencrypted (not stored).
    bool SentInClear = false;

    bool mustBeSecure() const { return !SecureServer.isEmpty() && SecureServer == Server; }
};
