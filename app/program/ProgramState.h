#pragma once
#include "app/settings/Account.h"
#include "app/mail/NewMessage.h"
#include "app/mail/KnownMessageId.h"
#include "runtime/values/Collection.h"
#include <QString>
#include <QStringList>
#include <QList>
#include <QSet>
#include <array>
#include <cstdint>
#include <memory>

namespace nb { class DataProtection; class AgentCharacter; }
namespace nb { class OutlookNamespace; class OutlookFolder; }

// The program-wide state: one object, made by Main (tests make
// their own) and handed to whoever needs it. Members keep the names the rest
// of the program knows them by. Lists are 1-based (nb::Collection); the
// arrays SpeechTexts, RoleAnimations, CharacterAnimations and QuoteIndex are 0-based.
// Append new members at the end of their group.
class ProgramState {
public:
    ProgramState();
    ~ProgramState();
    ProgramState(const ProgramState&) = delete;
    ProgramState& operator=(const ProgramState&) = delete;

    // --- lists -------------------------------------------------------------
    nb::Collection<Account> Accounts;        // accounts, mirrors accountBox
    nb::Collection<NewMessage> NewMessages;  // new-mail list
    nb::Collection<KnownMessageId> KnownMessageIdList;         // IDs seen this run; never cleared
    QSet<QString> KnownMessageIdIndex;              // the same IDs, for the known-ID test (KnownMessageIds)

    // --- start-up, exit, mail check ---------------------------------------
    bool StartingUp = false;
    bool Exiting = false;
    bool NewMailPending = false;
    bool NewMailFound = false;
    int16_t TrayState = 0;     // 0 idle, 3 online, 4 failed/offline (1, 2 are pictures only)
    int16_t CheckMinutes = 0;  // minutes since the last automatic check
    int16_t CheckInterval = 0; // "Interval", minutes
    int16_t SyncMinutes = 0;   // minutes since the last clock sync
    bool NtTimeQueryFailed = false; // the last NT time query failed
    QByteArray TimeReplyBuffer;   // bytes from the time server for the current request
    // With TrayState 4: which account failed and why, as the tray tip says it
    // (at most 63 characters, never the password); with 3: an account that
    // logged in without TLS; empty otherwise.
    QString TrayFailure;

    // --- options copied from the settings ----------------------------------
    bool SmartCheck = false;
    bool AutoTell = false;
    bool AutoHide = false;
    bool AlwaysShow = false;
    std::array<QString, 9> SpeechTexts; // the nine texts of the Speech page
    std::array<QString, 7> RoleAnimations; // the animation names chosen for the seven roles
    // What each role plays until the user chooses (the set-up's Defaults).
    static inline const std::array<QString, 7> DefaultRoleAnimations = {
        QStringLiteral("Wave"),       QStringLiteral("Congratulate"), QStringLiteral("Read"),
        QStringLiteral("ReadReturn"), QStringLiteral("Processing"),   QStringLiteral("Announce"),
        QStringLiteral("RestPose")};
    // The animation a role plays: its slot, or the default while the slot is
    // empty (a first run has no choices stored; an empty name would be refused
    // and end what the character was doing).
    const QString& roleAnimation(int role) const { return RoleAnimations[role].isEmpty() ? DefaultRoleAnimations[role] : RoleAnimations[role]; }

    // --- character ----------------------------------------------------------
    bool CharacterLoaded = false;
    bool CharacterIdle = false;
    int16_t CharacterX = 0; // saved screen position, pixels
    int16_t CharacterY = 0;
    int16_t CharacterWidth = 0; // size read at load, pixels
    int16_t CharacterHeight = 0;
    QStringList CharacterAnimations; // [0] empty, [1..n] names, [n+1] empty
    bool SillyBusy = false;
    bool VisibleBeforeSilly = false; // the character's Visible when silly mode was last switched on
    // The character loaded under "Genie"; valid while CharacterLoaded, null
    // once it is unloaded. Owned by the character control.
    nb::AgentCharacter* Character = nullptr;

    // --- quotes -------------------------------------------------------------
    QString QuotesFile;
    QList<int16_t> QuoteIndex; // [0] = 0, [1..k] line numbers of the quotes
    int32_t LastQuoteLine = 0;
    int16_t QuoteIntervalMinutes = 0; // minutes
    int16_t QuoteTargetMinutes = 0;
    int16_t QuoteMinutesCounted = 0;

    // --- settings store -----------------------------------------------------
    // Stored account records that could not be read; written back behind the
    // accounts by SaveAccounts so they are never lost.
    QStringList KeptAccountRecords;
    // Password fields in the protected form that no key of the user opened at
    // the load (keyring away, key gone). While an account still holds such a
    // field it is saved back unchanged, never sealed again as if it were the
    // password, so it opens once the key is back.
    QStringList UnopenedPasswordFields;
    // The user's password protection; made on first use by ProgramSettings.
    std::shared_ptr<nb::DataProtection> Protection;

    // --- other mail sources -------------------------------------------------
    // The desktop mail client's namespace and inbox of the last Outlook
    // check, kept until the next one replaces them.
    std::shared_ptr<nb::OutlookNamespace> OutlookNamespace;
    std::shared_ptr<nb::OutlookFolder> OutlookInbox;
};
