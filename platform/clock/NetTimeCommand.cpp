#include "platform/clock/NetTimeCommand.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTimer>
#include <memory>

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

void NetTimeCommand::remoteTimeOfDay(const QString& server, QObject* context, TimeOfDayDone done, int timeoutMs)
{
    const QString host = hostName(server);
    const QPointer<QObject> alive(context);
    run({QStringLiteral("time"), QStringLiteral("system"), QStringLiteral("-S"), host}, context,
        [host, alive, done, timeoutMs](std::optional<QByteArray> time, const QString& error) {
            if (!time) {
                done(std::nullopt, error);
                return;
            }
            const auto info = parseSystemTime(*time);
            if (!info) {
                done(std::nullopt, QStringLiteral("unreadable time from the server"));
                return;
            }
            run({QStringLiteral("time"), QStringLiteral("zone"), QStringLiteral("-S"), host}, alive.data(),
                [info, done](std::optional<QByteArray> zone, const QString& error) {
                    if (!zone) {
                        done(std::nullopt, error);
                        return;
                    }
                    const auto west = parseZone(*zone);
                    if (!west) {
                        done(std::nullopt, QStringLiteral("unreadable time zone from the server"));
                        return;
                    }
                    TimeOfDayInfo t = *info;
                    t.timezone = *west;
                    done(t, QString());
                },
                timeoutMs);
        },
        timeoutMs);
}

void NetTimeCommand::remoteUtc(const QString& server, QObject* context, UtcDone done, int timeoutMs)
{
    run({QStringLiteral("time"), QStringLiteral("system"), QStringLiteral("-S"), hostName(server)}, context,
        [done](std::optional<QByteArray> time, const QString& error) {
            if (!time) {
                done(std::nullopt, error);
                return;
            }
            const auto info = parseSystemTime(*time);
            const QDateTime utc = info ? QDateTime(QDate(info->year, info->month, info->day),
                                                   QTime(info->hours, info->mins, info->secs), Qt::UTC)
                                       : QDateTime();
            if (!utc.isValid()) {
                done(std::nullopt, QStringLiteral("unreadable time from the server"));
                return;
            }
            done(utc, QString());
        },
        timeoutMs);
}

void NetTimeCommand::run(const QStringList& arguments, QObject* context, OutputDone done, int timeoutMs)
{
    // Not the context's child: a QProcess destroyed while running waits for
    // its end. It is killed instead, and deletes itself once it has ended.
    auto* p = new QProcess(QCoreApplication::instance());
    // The time comes out in the zone of the process: ask for UTC.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    p->setProcessEnvironment(env);
    p->setStandardInputFile(QProcess::nullDevice());
    auto* limit = new QTimer(p);
    limit->setSingleShot(true);

    struct Outcome
    {
        bool told = false;
    };
    const auto outcome = std::make_shared<Outcome>();
    const QPointer<QObject> alive(context);
    const bool hadContext = context != nullptr;
    const auto tell = [outcome, alive, hadContext, done](const std::optional<QByteArray>& output,
                                                         const QString& error) {
        if (outcome->told)
            return;
        outcome->told = true;
        if (hadContext && !alive)
            return;
        done(output, error);
    };

    QObject::connect(limit, &QTimer::timeout, p, [p, tell] {
        tell(std::optional<QByteArray>(), QStringLiteral("the time server did not answer"));
        p->kill();
    });
    if (context)
        QObject::connect(context, &QObject::destroyed, p, [p] {
            if (p->state() != QProcess::NotRunning)
                p->kill();
            else
                p->deleteLater();
        });
    QObject::connect(p, &QProcess::errorOccurred, p, [p, tell](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        tell(std::optional<QByteArray>(), p->errorString());
        p->deleteLater();
    });
    QObject::connect(p, &QProcess::finished, p, [p, tell](int code, QProcess::ExitStatus status) {
        p->deleteLater();
        if (status != QProcess::NormalExit || code != 0) {
            const QString said = QString::fromLocal8Bit(p->readAllStandardError()).trimmed();
            tell(std::optional<QByteArray>(),
                 said.isEmpty() ? QStringLiteral("net time failed") : said.section(QLatin1Char('\n'), 0, 0));
            return;
        }
        tell(std::optional<QByteArray>(p->readAllStandardOutput()), QString());
    });
    limit->start(timeoutMs);
    p->start(Program, arguments);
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
