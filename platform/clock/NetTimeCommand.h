#pragma once
#include "platform/clock/TimeOfDayInfo.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace nb {

// Samba's `net time` against one named Windows time server. The server name
// is always one argument of its own and no shell is involved.
class NetTimeCommand
{
public:
    // The program run; a bare name is looked up on PATH.
    static inline const QString Program = QStringLiteral("net");

    // Asks the server for its time and zone (`net time system -S SERVER` and
    // `net time zone -S SERVER`), waiting up to `timeoutMs` for each. Nothing
    // when either fails or answers something unreadable; `error` says why.
    static std::optional<TimeOfDayInfo> remoteTimeOfDay(const QString& server, QString* error = nullptr,
                                                        int timeoutMs = 30000);
    // The server's current time (`net time system -S SERVER`), in UTC.
    static std::optional<QDateTime> remoteUtc(const QString& server, QString* error = nullptr,
                                              int timeoutMs = 30000);

    // The host name `net` wants for a server typed the Windows way, as
    // \\SERVER: the leading backslashes go.
    static QString hostName(const QString& server);

    // `net time system` prints the time as MMDDhhmmYYYY.SS (run in UTC here).
    static std::optional<TimeOfDayInfo> parseSystemTime(const QByteArray& output);
    // `net time zone` prints the offset east of Greenwich as +HHMM or -HHMM;
    // the result is minutes west of it.
    static std::optional<int32_t> parseZone(const QByteArray& output);

private:
    static std::optional<QByteArray> run(const QStringList& arguments, QString* error, int timeoutMs);
};

} // namespace nb
