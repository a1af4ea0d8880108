/*
 * Asks a server for its time by running an external program and parsing the text it prints. The
 * public queries build the arguments, run() executes them and returns the standard output, and the
 * parse functions turn that into numbers. A failure at any step gives nullopt, with a reason in
 * *error when the caller passed one. Calls block until the program ends or times out, so they do
 * not belong on a thread that must stay responsive.
 */
#include "platform/clock/NetTimeCommand.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace nb {

// Strips the leading backslashes of a UNC name: \\SERVER becomes SERVER, and a plain name is
// unchanged.
QString NetTimeCommand::hostName(const QString& server)
{
    qsizetype i = 0;
    while (i < server.size() && server.at(i) == QLatin1Char('\\'))
        ++i;
    return server.mid(i);
}

// Needs two runs, one for the time and one for the zone, and succeeds only when both do. Each run
// has its own timeout, so the total wait can be well beyond timeoutMs.
std::optional<TimeOfDayInfo> NetTimeCommand::remoteTimeOfDay(const QString& server, QString* error, int timeoutMs)
{
    const QString host = hostName(server);
    const auto time = run({QStringLiteral("time"), QStringLiteral("system"), QStringLiteral("-S"), host}, error,
                          timeoutMs);
    if (!time)
        return std::nullopt;
    auto info = parseSystemTime(*time);
    if (!info) {
        if (error)
            *error = QStringLiteral("unreadable time from the server");
        return std::nullopt;
    }
    const auto zone = run({QStringLiteral("time"), QStringLiteral("zone"), QStringLiteral("-S"), host}, error,
                          timeoutMs);
    if (!zone)
        return std::nullopt;
    const auto west = parseZone(*zone);
    if (!west) {
        if (error)
            *error = QStringLiteral("unreadable time zone from the server");
        return std::nullopt;
    }
    // The time fields stay as parsed; the offset is carried beside them and not applied.
    info->timezone = *west;
    return info;
}

std::optional<QDateTime> NetTimeCommand::remoteUtc(const QString& server, QString* error, int timeoutMs)
{
    const auto time = run({QStringLiteral("time"), QStringLiteral("system"), QStringLiteral("-S"), hostName(server)},
                          error, timeoutMs);
    if (!time)
        return std::nullopt;
    const auto info = parseSystemTime(*time);
    // The pattern checks digits, not ranges, so a month of 13 gets this far; QDateTime is then
    // invalid and ends in the same error as unreadable output.
    const QDateTime utc = info ? QDateTime(QDate(info->year, info->month, info->day),
                                           QTime(info->hours, info->mins, info->secs), Qt::UTC)
                               : QDateTime();
    if (!utc.isValid()) {
        if (error)
            *error = QStringLiteral("unreadable time from the server");
        return std::nullopt;
    }
    return utc;
}

std::optional<QByteArray> NetTimeCommand::run(const QStringList& arguments, QString* error, int timeoutMs)
{
    QProcess p;
    // The time comes out in the zone of the process: ask for UTC.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Replaces any TZ inherited from the environment; without it remoteUtc() would label local
    // time as UTC.
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    p.setProcessEnvironment(env);
    // A program that asks for input, such as a password, reads end of file instead of waiting for
    // an answer nobody can give.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(Program, arguments);
    // The timeout applies to the start and again to the finish.
    if (!p.waitForStarted(timeoutMs)) {
        if (error)
            *error = p.errorString();
        return std::nullopt;
    }
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // Gives the killed process up to a second to end before p is destroyed.
        p.waitForFinished(1000);
        if (error)
            *error = QStringLiteral("the time server did not answer");
        return std::nullopt;
    }
    // The exit code means something only after a normal exit, so a crash is tested first.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error) {
            // Only the first line of the program's complaint is passed on, to keep the message
            // short.
            const QString said = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
            *error = said.isEmpty() ? QStringLiteral("net time failed") : said.section(QLatin1Char('\n'), 0, 0);
        }
        return std::nullopt;
    }
    return p.readAllStandardOutput();
}

std::optional<TimeOfDayInfo> NetTimeCommand::parseSystemTime(const QByteArray& output)
{
    // Month, day, hour, minute, year, then seconds: 031514052024.09 is 15 March 2024, 14:05:09.
    static const QRegularExpression re(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2})(\\d{2})(\\d{4})\\.(\\d{2})\\s*$"));
    const auto m = re.match(QString::fromLatin1(output.trimmed()));
    if (!m.hasMatch())
        return std::nullopt;
    TimeOfDayInfo t;
    t.month = m.captured(1).toInt();
    t.day = m.captured(2).toInt();
    t.hours = m.captured(3).toInt();
    t.mins = m.captured(4).toInt();
    t.year = m.captured(5).toInt();
    t.secs = m.captured(6).toInt();
    return t;
}

std::optional<int32_t> NetTimeCommand::parseZone(const QByteArray& output)
{
    static const QRegularExpression re(QStringLiteral("^([+-])(\\d{2})(\\d{2})$"));
    const auto m = re.match(QString::fromLatin1(output.trimmed()));
    if (!m.hasMatch())
        return std::nullopt;
    const int32_t east = m.captured(2).toInt() * 60 + m.captured(3).toInt();
    // The result counts minutes west of UTC, so the sign turns over: +0200 gives -120 and -0530
    // gives 330.
    return m.captured(1) == QLatin1String("+") ? -east : east;
}

} // namespace nb
