#include "app/program/ExitRequests.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int HandledSignals[] = {SIGTERM, SIGHUP, SIGINT};

int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_signalled = 0;
volatile sig_atomic_t g_termOrInt = 0;

void onSignal(int sig)
{
    // A log-out through logind sends SIGTERM and SIGHUP together (delivered
    // in either order): a SIGHUP never counts as the second signal.
    if (sig != SIGHUP) {
        if (g_termOrInt) {
            // The exit the first one started has not ended the process: end it now.
            ::signal(sig, SIG_DFL);
            ::raise(sig);
            return;
        }
        g_termOrInt = 1;
    }
    if (g_signalled)
        return;
    g_signalled = 1;
    const int saved = errno;
    const char byte = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

ExitRequests::ExitRequests(std::function<void()> exitNow, QObject* parent)
    : QObject(parent)
    , m_exitNow(std::move(exitNow))
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { onSignalled(); });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    for (int s : HandledSignals)
        sigaddset(&sa.sa_mask, s);
    sa.sa_flags = SA_RESTART;
    for (int s : HandledSignals)
        ::sigaction(s, &sa, nullptr);
}

ExitRequests::~ExitRequests()
{
    if (!m_notifier)
        return;
    for (int s : HandledSignals)
        ::signal(s, SIG_DFL);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
    g_signalled = 0;
    g_termOrInt = 0;
}

void ExitRequests::onSignalled()
{
    char buffer[16];
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
    if (m_exitNow)
        m_exitNow();
}

bool ExitRequests::eventFilter(QObject* watched, QEvent* event)
{
    // Qt's own handling would close the windows, which refuse, and so keep
    // the program running through the end of the session.
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        if (m_exitNow)
            m_exitNow();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
