/*
 * Finds out whether the PulseAudio server accepts a connection without blocking the caller.
 * probe() sets the state to Probing and starts a thread, which waits in serverAnswers() and posts
 * its result back as a queued call to finish(). That call stores the answer and emits probed().
 * The state has no lock, so probe() belongs on the object's own thread, where finish() runs.
 */
#include "platform/agent/AudioServer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <chrono>
#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <thread>

namespace nb {

namespace {

// Connects to the server the way Qt Multimedia would and waits, here, up to
// the time-out for it to be ready.
bool serverAnswers(int timeoutMs)
{
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop)
        return false;
    bool ready = false;
    if (pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Nimbrelle")) {
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) >= 0) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
            for (;;) {
                const pa_context_state_t state = pa_context_get_state(context);
                if (state == PA_CONTEXT_READY) {
                    ready = true;
                    break;
                }
                // A failed or terminated context never becomes ready, so a refused connection ends
                // the wait at once instead of at the time-out.
                if (!PA_CONTEXT_IS_GOOD(state))
                    break;
                // Worked out anew each turn, so a run of state changes cannot stretch the wait
                // past the deadline.
                const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                    deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0 || pa_mainloop_prepare(loop, int(left.count())) < 0
                    || pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0)
                    break;
            }
            pa_context_disconnect(context);
        }
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    return ready;
}

} // namespace

AudioServer& AudioServer::instance()
{
    static AudioServer* server = [] {
        auto* s = new AudioServer;
        // The first caller may be on another thread; queued calls run on the thread the object
        // belongs to.
        s->moveToThread(QCoreApplication::instance() ? QCoreApplication::instance()->thread() : s->thread());
        return s;
    }();
    return *server;
}

void AudioServer::probe()
{
    if (m_state == State::Answers || m_state == State::Probing)
        return;
    // Ten seconds after a silent probe this returns without emitting probed(); after thirty it
    // asks again.
    if (m_state == State::Silent && m_sinceSilent.isValid() && m_sinceSilent.elapsed() < RetryMs)
        return;
    m_state = State::Probing;
    // Detached: a probe still waiting when the program ends does not hold
    // it. The server object lives as long as the process.
    AudioServer* const self = this;
    std::thread([self] {
        const bool answered = serverAnswers(ProbeTimeoutMs);
        QMetaObject::invokeMethod(self, [self, answered] { self->finish(answered); }, Qt::QueuedConnection);
    }).detach();
}

void AudioServer::finish(bool answered)
{
    m_state = answered ? State::Answers : State::Silent;
    if (!answered)
        m_sinceSilent.start();
    emit probed();
}

} // namespace nb
