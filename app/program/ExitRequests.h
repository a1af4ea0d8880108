#pragma once
#include <QObject>
#include <functional>

class QSocketNotifier;

// What asks the program to end from outside: SIGTERM (what a log-out sends),
// SIGHUP, SIGINT, and the session manager's quit (Qt's quit event on the
// application). Each runs `exitNow` from the event loop, also from inside a
// modal window's or a mail check's loop. The signal handler only writes to a
// pipe; a second SIGTERM or SIGINT that comes before the process has ended
// ends it at once, with that signal's default action (SIGHUP only ever starts
// the exit: a log-out sends it together with SIGTERM). One instance per
// process.
class ExitRequests : public QObject {
public:
    explicit ExitRequests(std::function<void()> exitNow, QObject* parent = nullptr);
    ~ExitRequests() override;
    ExitRequests(const ExitRequests&) = delete;
    ExitRequests& operator=(const ExitRequests&) = delete;

    bool listening() const { return m_notifier != nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onSignalled();

    std::function<void()> m_exitNow;
    QSocketNotifier* m_notifier = nullptr;
};
