#pragma once
#include <QElapsedTimer>
#include <QObject>

namespace nb {

// Whether the sound server answers. Qt Multimedia connects to it on the
// thread of its first call and waits there for an answer, so nothing calls
// Qt Multimedia on the UI thread before a probe on a thread of its own has
// heard the server. A server that does not answer means no sound for now; a
// later sound asks again.
class AudioServer : public QObject
{
    Q_OBJECT
public:
    // How long a probe waits for the server.
    static constexpr int ProbeTimeoutMs = 3000;
    // How soon after a server that did not answer it is asked again.
    static constexpr int RetryMs = 30000;

    static AudioServer& instance();

    // The server has answered: Qt Multimedia may be used.
    bool answers() const { return m_state == State::Answers; }
    // A probe is under way.
    bool probing() const { return m_state == State::Probing; }
    // Starts a probe unless the server has answered, one is under way or
    // the last one heard nothing less than RetryMs ago.
    void probe();

signals:
    // A probe has ended; answers() says how.
    void probed();

private:
    enum class State { Unknown, Probing, Answers, Silent };
    AudioServer() = default;
    void finish(bool answered);

    State m_state = State::Unknown;
    QElapsedTimer m_sinceSilent;
};

} // namespace nb
