#pragma once
#include <QString>
#include <QStringList>
#include <optional>

class ProgramState;

// The settings store of the program: application "Nimbrelle", sections
// "Setup" and "ServerList".
namespace ProgramSettings {

// What the user is told when a save did not reach the disk.
inline const QString NotSavedMessage = QStringLiteral("The settings could not be saved!");

// The stored text, `Default` when the key is absent, the empty text when the
// key holds the empty text.
QString ReadSetting(const QString& Section, const QString& Key, const QString& Default = QString());
// Creates or replaces the value; nothing is ever deleted. False when the store
// could not be written.
bool WriteSetting(const QString& Section, const QString& Key, const QString& Value);

// Result of reading the account list.
struct AccountListLoad {
    QStringList Descriptions; // one per account read, for accountBox, in order
    int Unreadable = 0;       // records skipped because they could not be read
};

// Steps 1-2 of the full load: empties Accounts and NewMessages, then reads
// "ServerList"/"Server1", "Server2", ... up to the first empty value or empty
// description. An unreadable record is skipped (the accounts behind it are
// still read) and kept in KeptAccountRecords so the next save writes it back.
AccountListLoad LoadAccounts(ProgramState& state);

// Writes Server1..Servern from Accounts (passwords protected), the records
// kept from the load behind them, the empty end marker, then "Setup"/"Xpos"
// and "Ypos", all in one write: the store then holds the whole new list or,
// when the write fails or is cut short, the whole old one. False when nothing
// was saved (the store could not be written, or a password could not be
// protected, since none is ever stored in clear).
bool SaveAccounts(ProgramState& state);

// The password of an account whose stored field no key opened at the load
// (see UnopenedPasswordFields): the password once a key opens it now,
// nothing while none does. Any other password is given back as it is.
std::optional<QString> UsablePassword(ProgramState& state, const QString& password);

} // namespace ProgramSettings
