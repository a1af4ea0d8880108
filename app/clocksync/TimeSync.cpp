#include "app/clocksync/TimeSync.h"

#include "app/clocksync/TimeProtocolReply.h"
#include "app/clocksync/TimeServerFile.h"
#include "app/program/ProgramState.h"
#include "app/clocksync/TimeSyncControls.h"
#include "platform/clock/NetTimeCommand.h"
#include "platform/clock/SystemClock.h"
#include "platform/shell/SystemVersion.h"
#include "platform/winsock/Winsock.h"
#include "runtime/forms/MsgBox.h"
#include "runtime/forms/ProgramFolder.h"
#include "runtime/values/NumberText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <optional>

namespace TimeSync {

namespace {

Q_LOGGING_CATEGORY(lcTimeSync, "nimbrelle.timesync")

const QString ReplyTimerName = QStringLiteral("tmrTimeReply");

QTimer* replyTimer(TimeSyncControls& form)
{
    return form.timeConnection ? form.timeConnection->findChild<QTimer*>(ReplyTimerName) : nullptr;
}

void stopReplyTimer(TimeSyncControls& form)
{
    if (QTimer* t = replyTimer(form))
        t->stop();
}

void closeRequest(TimeSyncControls& form)
{
    stopReplyTimer(form);
    form.timeConnection->Close();
}

// The NT method's one failure message; the log gets the line a failed
// Internet request leaves there, too.
void reportNtFailure(TimeSyncControls& form, const QString& description, const QString& detail = QString())
{
    qCWarning(lcTimeSync).noquote() << "time sync with" << form.ntServerEdit->text() << "failed:"
                                    << (detail.isEmpty() ? description : detail);
    nb::MsgBox::show(QStringLiteral("TimeSync with ") + form.ntServerEdit->text() + QStringLiteral(" failed! [")
                         + description + QStringLiteral("]"),
                     nb::MsgBox::OkOnly | nb::MsgBox::Exclamation);
}

// The runtime's Date and Time statements: each sets one half of the local
// date and time and keeps the other. This gives the instant to set.
std::optional<QDateTime> localInstant(const nb::SystemClock& clock, const QDate* date, const QTime* time,
                                      QString& error)
{
    const QDateTime now = clock.currentUtc().toLocalTime();
    const QDateTime wanted(date ? *date : now.date(), time ? *time : QTime(now.time().hour(), now.time().minute(),
                                                                            now.time().second()));
    if (!wanted.isValid()) {
        error = QStringLiteral("Invalid procedure call or argument");
        return std::nullopt;
    }
    return wanted.toUTC();
}

// Sets the server's local date, then its time of day; a failure of either
// step is reported. The clock may answer later (a password prompt): the
// window may be gone by then.
void setLocalDateThenTime(TimeSyncControls& form, const QDateTime& t)
{
    const QDate date = t.date();
    const QTime time(t.time().hour(), t.time().minute(), t.time().second());
    QString error;
    const auto dateStep = localInstant(*form.Clock, &date, nullptr, error);
    if (!dateStep) {
        reportNtFailure(form, error);
        return;
    }
    // The window the controls belong to may go while the clock is being set.
    const QPointer<QObject> alive(form.Owner);
    TimeSyncControls* const window = &form;
    form.Clock->setUtc(*dateStep, [alive, window, time](bool ok, const QString& why) {
        if (!alive)
            return;
        if (!ok) {
            reportNtFailure(*window, why);
            return;
        }
        QString error;
        const auto timeStep = window->Clock ? localInstant(*window->Clock, nullptr, &time, error) : std::nullopt;
        if (!timeStep) {
            reportNtFailure(*window, error.isEmpty() ? QStringLiteral("Permission denied") : error);
            return;
        }
        window->Clock->setUtc(*timeStep, [alive, window](bool ok, const QString& why) {
            if (alive && !ok)
                reportNtFailure(*window, why);
        });
    });
}

// Samba's `net` reads the server's clock in UTC; the program's clock layer
// sets it, so a normal user's request goes through timedated and a refusal
// is reported.
void setFromServerUtc(TimeSyncControls& form, const std::optional<QDateTime>& utc, const QString& why)
{
    if (!utc) {
        reportNtFailure(form, QStringLiteral("cannot get remote TOD"), why);
        return;
    }
    // The window the controls belong to may go while the clock is being set.
    const QPointer<QObject> alive(form.Owner);
    TimeSyncControls* const window = &form;
    form.Clock->setUtc(*utc, [alive, window](bool ok, const QString& why) {
        if (alive && !ok)
            reportNtFailure(*window, why);
    });
}

} // namespace

void Attach(TimeSyncControls& form)
{
    form.SyncNow = [&form] { SyncTime(form); };
    QObject::connect(form.timeSyncTimer, &QTimer::timeout, form.Owner, [&form] { onTimeSyncTimerTimeout(form); });
    if (!form.timeConnection)
        return;
    auto* timeout = new QTimer(form.timeConnection);
    timeout->setObjectName(ReplyTimerName);
    timeout->setSingleShot(true);
    timeout->setInterval(ReplyTimeoutMs);
    // A server that never closes: drop the request, set nothing, say nothing.
    QObject::connect(timeout, &QTimer::timeout, form.Owner, [&form] {
        if (form.timeConnection->State() != nb::Winsock::sckClosed)
            form.timeConnection->Close();
    });
    QObject::connect(form.timeConnection, &nb::Winsock::DataArrival, form.Owner,
                     [&form](int32_t bytes) { onTimeConnectionDataArrived(form, bytes); });
    QObject::connect(form.timeConnection, &nb::Winsock::CloseEvent, form.Owner, [&form] { onTimeConnectionClosed(form); });
    QObject::connect(form.timeConnection, &nb::Winsock::Error, form.Owner,
                     [&form](int16_t number, const QString&, int32_t, const QString&, const QString&, int32_t,
                             bool*) { onTimeConnectionError(form, number); });
}

void onTimeSyncTimerTimeout(TimeSyncControls& form)
{
    int16_t& minutes = form.State.SyncMinutes;
    // The count stops at the 16-bit limit instead of overflowing; it only
    // gets there while the interval is unusable or larger.
    if (minutes < INT16_MAX)
        ++minutes;
    const auto interval = nb::NumberText::parse(form.syncIntervalEdit->text());
    if (interval && *interval > 0 && *interval <= double(minutes)) {
        SyncTime(form);
        form.State.SyncMinutes = 0;
    }
}

void SyncTime(TimeSyncControls& form)
{
    if (form.ntServerOption->isChecked())
        SyncWithNTServer(form);
    else if (!form.timeServerBox->currentText().isEmpty())
        SyncWithTimeServer(form);
}

bool IsWindowsNT()
{
    return nb::shell::SystemVersion::platformId() == nb::shell::SystemVersion::Win32NT;
}

QDateTime DateZero()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

void GetRemoteTOD(ProgramState& state, const QString& server, QObject* context,
                  std::function<void(const QDateTime&, const QString&)> done)
{
    ProgramState* const st = &state;
    nb::NetTimeCommand::remoteTimeOfDay(
        server, context, [st, done](std::optional<nb::TimeOfDayInfo> tod, const QString&) {
            if (!tod) {
                st->NtTimeQueryFailed = true;
                done(DateZero(), QStringLiteral("cannot get remote TOD"));
                return;
            }
            const QDate date(tod->year, tod->month, tod->day);
            if (!date.isValid() || tod->hours < 0 || tod->hours > 23 || tod->secs < 0 || tod->secs > 59
                || tod->mins < 0 || tod->mins > 59) {
                st->NtTimeQueryFailed = true;
                done(DateZero(), QStringLiteral("Type mismatch"));
                return;
            }
            // Minutes less the server's offset carry into the hours and the date.
            const int64_t seconds = int64_t(int16_t(tod->hours)) * 3600
                                    + (int64_t(int16_t(tod->mins)) - int64_t(int16_t(tod->timezone))) * 60
                                    + int64_t(int16_t(tod->secs));
            done(QDateTime(date, QTime(0, 0)).addSecs(seconds), QString());
        });
}

void SyncWithNTServer(TimeSyncControls& form)
{
    const QString server = form.ntServerEdit->text();
    if (server.isEmpty())
        return;
    // One query at a time: a sync asked for while one runs is not started.
    if (form.NtSyncRunning)
        return;
    form.State.NtTimeQueryFailed = false;
    if (!form.Clock) {
        reportNtFailure(form, QStringLiteral("Permission denied"));
        return;
    }
    form.NtSyncRunning = true;
    TimeSyncControls* const window = &form;
    // The answers come from the event loop, and only while the window lives.
    if (IsWindowsNT()) {
        GetRemoteTOD(form.State, server, form.Owner, [window](const QDateTime& t, const QString& description) {
            window->NtSyncRunning = false;
            if (window->State.NtTimeQueryFailed) {
                reportNtFailure(*window, description);
                return;
            }
            if (!window->Clock) {
                reportNtFailure(*window, QStringLiteral("Permission denied"));
                return;
            }
            setLocalDateThenTime(*window, t);
        });
    } else {
        nb::NetTimeCommand::remoteUtc(server, form.Owner,
                                      [window](std::optional<QDateTime> utc, const QString& why) {
                                          window->NtSyncRunning = false;
                                          if (!window->Clock) {
                                              reportNtFailure(*window, QStringLiteral("Permission denied"));
                                              return;
                                          }
                                          setFromServerUtc(*window, utc, why);
                                      });
    }
}

void SyncWithTimeServer(TimeSyncControls& form, int32_t port)
{
    form.State.TimeReplyBuffer.clear();
    if (!form.timeConnection)
        return;
    if (form.timeConnection->State() != nb::Winsock::sckClosed)
        closeRequest(form);
    form.timeConnection->RemoteHost = form.timeServerBox->currentText();
    form.timeConnection->RemotePort = port;
    form.timeConnection->Connect();
    if (QTimer* t = replyTimer(form))
        t->start();
}

void SetTimeFromTimeProtocol(const QByteArray& reply, nb::SystemClock& clock)
{
    // Whatever the clock says now: correcting it is the point.
    const auto instant = TimeProtocolReply::decode(reply);
    if (!instant)
        return;
    // The outcome is not looked at: a refused change ends silently.
    clock.setUtc(*instant);
}

void onTimeConnectionDataArrived(TimeSyncControls& form, int32_t /*bytesTotal*/)
{
    QByteArray data;
    form.timeConnection->GetData(data);
    form.State.TimeReplyBuffer += data;
    // More than four bytes can never become a valid answer: stop reading.
    if (form.State.TimeReplyBuffer.size() > 4)
        closeRequest(form);
}

void onTimeConnectionClosed(TimeSyncControls& form)
{
    closeRequest(form);
    if (form.Clock)
        SetTimeFromTimeProtocol(form.State.TimeReplyBuffer, *form.Clock);
}

void onTimeConnectionError(TimeSyncControls& form, int16_t Number)
{
    if (Number > 0 && form.timeConnection->State() != nb::Winsock::sckClosed)
        closeRequest(form);
}

void LoadTimeServers(TimeSyncControls& form)
{
    const QSignalBlocker quiet(form.timeServerBox);
    const QString keep = form.timeServerBox->currentText();
    form.timeServerBox->clear();
    form.timeServerBox->addItems(TimeServerFile::read(nb::ProgramFolder::dataFile(TimeServerFile::FileName)));
    form.timeServerBox->setEditText(keep);
}

} // namespace TimeSync
