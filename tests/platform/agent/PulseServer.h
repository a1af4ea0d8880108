#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace nbtest {

// A private PulseAudio daemon with one null sink, for tests that play sound
// and record what was played from the sink's monitor. Runs as a child in its
// own runtime folder and is killed when this object goes.
class PulseServer
{
public:
    // Bare: only the modules the tests need. AsUsersHave: the packaged
    // default configuration as well, as a desktop session starts it (devices
    // suspended while idle, streams restored, ...), still private.
    enum Modules { Bare, AsUsersHave };
    explicit PulseServer(Modules modules = Bare);
    ~PulseServer();
    bool start(QString* error);
    // A microphone (the default source) that hears what is played into the
    // null sink: the sink's monitor as an ordinary input device.
    bool addMicrophone(QString* error);
    // Silence played into the null sink all along, as a room is never quiet
    // to a real microphone: its samples flow from the moment a recording
    // starts, and what comes before is gone. Returns once a recording has
    // its samples at once.
    bool playSilence(QString* error);
    // The daemon stops answering (stopped, its socket still there) and goes
    // on again; or goes away for good.
    void freeze();
    void thaw();
    void kill();
    // The value for PULSE_SERVER.
    QString serverAddress() const;
    // Environment for pactl/parec talking to this daemon.
    QProcessEnvironment environment() const;

private:
    bool settle(QString* error);

    Modules m_modules;
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QProcess m_silence;
};

} // namespace nbtest
