#pragma once
#include <QObject>
#include <functional>

class ProgramState;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTimer;
namespace nb {
class SystemClock;
class Winsock;
}

// The parts of the settings window the clock synchronisation reads and
// drives. The window is made of these (it derives from them), so the
// synchronisation needs nothing else of it.
struct TimeSyncControls {
    TimeSyncControls(ProgramState& state, QObject* owner) : State(state), Owner(owner) {}

    ProgramState& State;
    // Owns the connections the synchronisation makes; they go with it.
    QObject* Owner;

    QRadioButton* ntServerOption = nullptr;
    QLineEdit* ntServerEdit = nullptr;
    QComboBox* timeServerBox = nullptr;
    QLineEdit* syncIntervalEdit = nullptr;
    QTimer* timeSyncTimer = nullptr; // 60,000 ms: clock synchronisation
    // The connection to the Internet time server.
    nb::Winsock* timeConnection = nullptr;
    // The clock the time synchronisation sets; tests put a recording one in
    // place (the window owns it).
    nb::SystemClock* Clock = nullptr;
    std::function<void()> SyncNow; // "Synchronize Now"
    // An NT time query is under way.
    bool NtSyncRunning = false;
};
