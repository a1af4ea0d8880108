#include "app/settings/ProgramSettings.h"
#include "app/settings/AccountRecord.h"
#include "app/program/ProgramState.h"
#include "platform/protection/DataProtection.h"
#include "platform/protection/PasswordField.h"
#include "platform/settings/SettingsStore.h"

namespace ProgramSettings {

namespace {
const QString kServerList = QStringLiteral("ServerList");
const QString kSetup = QStringLiteral("Setup");

QString serverKey(int n)
{
    return QStringLiteral("Server") + QString::number(n);
}

nb::DataProtection& protection(ProgramState& state)
{
    if (!state.Protection)
        state.Protection = nb::DataProtection::forUser(nb::SettingsStore::userFolder());
    return *state.Protection;
}
} // namespace

QString ReadSetting(const QString& Section, const QString& Key, const QString& Default)
{
    return nb::SettingsStore::forUser().value(Section, Key).value_or(Default);
}

bool WriteSetting(const QString& Section, const QString& Key, const QString& Value)
{
    return nb::SettingsStore::forUser().setValue(Section, Key, Value);
}

AccountListLoad LoadAccounts(ProgramState& state)
{
    AccountListLoad result;
    state.Accounts.Clear();
    state.NewMessages.Clear();
    state.KeptAccountRecords.clear();
    state.UnopenedPasswordFields.clear();
    // The section read in one pass: reading the file again for every record
    // made the load quadratic in the number of records.
    const QHash<QString, QString> records = nb::SettingsStore::forUser().values(kServerList);
    for (int n = 1;; ++n) {
        const QString value = records.value(serverKey(n));
        const AccountRecord::Parsed p = AccountRecord::parse(value);
        if (p.kind == AccountRecord::Kind::End)
            break;
        if (p.kind == AccountRecord::Kind::Unreadable) {
            // Keep it for the next save: the accounts behind it stay reachable
            // and the record itself is not lost.
            state.KeptAccountRecords.append(value);
            ++result.Unreadable;
            continue;
        }
        Account account = p.account;
        if (nb::PasswordField::isUnopened(account.Password, protection(state)))
            state.UnopenedPasswordFields.append(account.Password);
        account.Password = nb::PasswordField::fromField(account.Password, protection(state));
        result.Descriptions.append(account.Description);
        state.Accounts.Add(std::move(account));
    }
    return result;
}

std::optional<QString> UsablePassword(ProgramState& state, const QString& password)
{
    if (!state.UnopenedPasswordFields.contains(password))
        return password;
    if (!nb::PasswordField::isUnopened(password, protection(state)))
        return nb::PasswordField::fromField(password, protection(state));
    // The keys are read once; a key that is back since (the keyring answers
    // again, the key file restored) is only seen by reading them afresh.
    std::shared_ptr<nb::DataProtection> fresh = nb::DataProtection::forUser(nb::SettingsStore::userFolder());
    if (nb::PasswordField::isUnopened(password, *fresh))
        return std::nullopt;
    state.Protection = fresh;
    return nb::PasswordField::fromField(password, *fresh);
}

bool SaveAccounts(ProgramState& state)
{
    // One write for the whole list: a save cut short (killed, disk full)
    // leaves the old list, never a mix of the old and the new one.
    QList<nb::SettingsStore::Entry> entries;
    int n = 0;
    for (const Account& account : state.Accounts) {
        const auto field = state.UnopenedPasswordFields.contains(account.Password)
            ? std::optional<QString>(account.Password)
            : nb::PasswordField::toField(account.Password, protection(state));
        if (!field)
            return false; // never store a password in clear
        entries.append({kServerList, serverKey(++n), AccountRecord::join(account, *field)});
    }
    for (const QString& kept : state.KeptAccountRecords)
        entries.append({kServerList, serverKey(++n), kept});
    entries.append({kServerList, serverKey(n + 1), QString()});
    entries.append({kSetup, QStringLiteral("Xpos"), QString::number(state.CharacterX)});
    entries.append({kSetup, QStringLiteral("Ypos"), QString::number(state.CharacterY)});
    return nb::SettingsStore::forUser().setValues(entries);
}

} // namespace ProgramSettings
