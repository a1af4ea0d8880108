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
};
