#pragma once
#include "platform/clock/TimeOfDayInfo.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class QObject;

namespace nb {

// Samba's `net time` against one named Windows time server. The server name
// is always one argument of its own and no shell is involved. The command is
// started and the caller returns to the event loop; its end, or its time-out,
// is handled there.
class NetTimeCommand
{
public:
    // The program run; a bare name is looked up on PATH.
    static inline const QString Program = QStringLiteral("net");

    // Nothing when the command fails or answers something unreadable; the
    // text then says why.
    using TimeOfDayDone = std::function<void(std::optional<TimeOfDayInfo>, const QString& error)>;
    using UtcDone = std::function<void(std::optional<QDateTime>, const QString& error)>;

    // Asks the server for its time and zone (`net time system -S SERVER`,
    // then `net time zone -S SERVER`), giving each `timeoutMs`. `done` is
    // called once from the event loop, and not at all once `context` has
    // gone (which ends a command still running).
    static void remoteTimeOfDay(const QString& server, QObject* context, TimeOfDayDone done,
                                int timeoutMs = 30000);
    // The server's current time (`net time system -S SERVER`), in UTC.
    static void remoteUtc(const QString& server, QObject* context, UtcDone done, int timeoutMs = 30000);

    // The host name `net` wants for a server typed the Windows way, as
    // \\SERVER: the leading backslashes go.
    static QString hostName(const QString& server);

    // `net time system` prints the time as MMDDhhmmYYYY.SS (run in UTC here).
    static std::optional<TimeOfDayInfo> parseSystemTime(const QByteArray& output);
    // `net time zone` prints the offset east of Greenwich as +HHMM or -HHMM;
    // the result is minutes west of it.
    static std::optional<int32_t> parseZone(const QByteArray& output);

private:
    using OutputDone = std::function<void(std::optional<QByteArray>, const QString& error)>;
    static void run(const QStringList& arguments, QObject* context, OutputDone done, int timeoutMs);
};

} // namespace nb
