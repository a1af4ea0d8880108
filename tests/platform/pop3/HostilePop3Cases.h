#pragma once
#include "tests/platform/pop3/ScriptedPop3Server.h"

#include <QList>
#include <cstdint>
#include <functional>
#include <ostream>

namespace nb {
class Pop3Control;
}

namespace nbtest {

// One way a POP3 server can misbehave, for a table that runs each against the
// real client: the server is set up by arrange(), the account's host is the
// server's address (with "pop3s://" in front when tlsAccount).
struct HostilePop3Case
{
    const char* name;
    std::function<void(ScriptedPop3Server&)> arrange;
    int32_t result;     // the result code of the first call that fails
    const char* reason; // a phrase (any case) of lastError() after that call
    bool tlsAccount = false;
};

// The time-out every case runs with, in seconds: the drips below are well
// inside it, so only an overall bound can end them.
constexpr int16_t HostileTimeout = 2;

QList<HostilePop3Case> hostilePop3Cases();

// A case's hostile server (two messages, then arranged by the case) and a
// sound one for the next account, with one message: "still here".
struct HostileServers
{
    explicit HostileServers(const HostilePop3Case& c);
    ScriptedPop3Server hostile;
    ScriptedPop3Server sound;
    bool listening = false;
    QString hostileHost; // as the account gives it
};

// The first failing call of a walk, and how long the walk took.
struct HostileWalk
{
    QString failedCall; // empty: none failed
    int32_t result = 0;
    QString reason;
    qint64 elapsedMs = 0;
    int listed = 0; // messages whose values were all read
};

// A message a sound server holds that tests what the client keeps of it,
// among ordinary ones: it is listed with the subject and the text given.
struct HostileMessageCase
{
    const char* name;
    QByteArray message;    // CRLF line ends
    QString subjectStart;  // what the listed subject starts with
    QString bodyHas;       // a piece of the listed text
    QString fromShown = {}; // the From column of the new-messages list, when set
    QString fromEnd = {};   // what the From column ends with, when set
};

// Whether text holds a control or an invisible format character (a bidi
// override, a zero-width space, ...) or a line break.
bool hasHiddenCharacters(const QString& text);

QList<HostileMessageCase> hostileMessageCases();
inline void PrintTo(const HostileMessageCase& c, std::ostream* os) { *os << c.name; }

// Walks the mailbox as the mail check does: log in, the count, each
// message's ID and then its values, quit.
HostileWalk walkMailbox(nb::Pop3Control& pop3);

} // namespace nbtest
