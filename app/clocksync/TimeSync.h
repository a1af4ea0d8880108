#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

struct TimeSyncControls;
class ProgramState;
class QObject;
namespace nb { class SystemClock; }

// Clock synchronisation: the minute schedule, the choice of method, the NT
// time-server method and the Internet (TIME protocol) method. Every setting is
// read from the settings window's controls when it is needed.
namespace TimeSync {

constexpr int32_t TimeProtocolPort = 37;
// A TIME server answers at once; a request still open after this is dropped.
constexpr int ReplyTimeoutMs = 30000;

// Wires the window's timer, "Synchronize Now" and the time-server connection
// to the handlers below. Called once when the window is made.
void Attach(TimeSyncControls& form);

// The minute tick of timeSyncTimer.
void onTimeSyncTimerTimeout(TimeSyncControls& form);
// Runs the chosen method.
void SyncTime(TimeSyncControls& form);

// The NT method; reports its own failure in a message box. It starts the
// query and returns; a sync asked for while one runs is not started.
void SyncWithNTServer(TimeSyncControls& form);
// Asks for the server's local date and time and returns; `done` gets it from
// the event loop, unless `context` has gone by then. On failure it sets
// NtTimeQueryFailed and `done` gets 1899-12-30 00:00:00 and the reason.
void GetRemoteTOD(ProgramState& state, const QString& server, QObject* context,
                  std::function<void(const QDateTime& t, const QString& Description)> done);
bool IsWindowsNT();
// The date value 0 of the classic runtime.
QDateTime DateZero();

// The Internet method: starts a request to the server in timeServerBox
// and returns; the connection's events finish it.
void SyncWithTimeServer(TimeSyncControls& form, int32_t port = TimeProtocolPort);
// Sets the clock from a complete reply, whatever the clock says now; anything
// but four bytes, 0 or an instant before the reply's floor does nothing.
void SetTimeFromTimeProtocol(const QByteArray& reply, nb::SystemClock& clock);

void onTimeConnectionDataArrived(TimeSyncControls& form, int32_t bytesTotal);
void onTimeConnectionClosed(TimeSyncControls& form);
void onTimeConnectionError(TimeSyncControls& form, int16_t Number);

// Refills the Internet time-server list from "TimeServers.txt" beside the
// program, in file order; emptying it stores nothing.
void LoadTimeServers(TimeSyncControls& form);

} // namespace TimeSync
