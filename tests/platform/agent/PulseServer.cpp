#include "PulseServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <csignal>

namespace nbtest {

PulseServer::PulseServer(Modules modules) : m_modules(modules) {}

PulseServer::~PulseServer()
{
    if (m_silence.state() != QProcess::NotRunning) {
        m_silence.kill();
        m_silence.waitForFinished(3000);
    }
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.kill();
        m_daemon.waitForFinished(3000);
    }
}

void PulseServer::freeze()
{
    if (m_daemon.processId() > 0)
        ::kill(pid_t(m_daemon.processId()), SIGSTOP);
}

void PulseServer::thaw()
{
    if (m_daemon.processId() > 0)
        ::kill(pid_t(m_daemon.processId()), SIGCONT);
}

void PulseServer::kill()
{
    thaw();
    m_daemon.kill();
    m_daemon.waitForFinished(5000);
}

QString PulseServer::serverAddress() const
{
    return QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("pulse/native"));
}

QProcessEnvironment PulseServer::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.filePath(QStringLiteral("pulse")));
    env.insert(QStringLiteral("PULSE_SERVER"), serverAddress());
    env.insert(QStringLiteral("HOME"), m_dir.path());
    // No session bus: without an address the bus library would start one
    // for the X display, and a second daemon would find its name taken.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("no-bus")));
    return env;
}

bool PulseServer::start(QString* error)
{
    QProcessEnvironment env = environment();
    env.remove(QStringLiteral("PULSE_SERVER"));
    m_daemon.setProcessEnvironment(env);
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    m_daemon.setStandardOutputFile(m_dir.filePath(QStringLiteral("pulse.log")));
    // No autospawn, never exits by itself; as root it only warns.
    QStringList args{QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disallow-exit"),
                     QStringLiteral("--use-pid-file=no"), QStringLiteral("--system=no")};
    // Bare: no system-wide configuration. Otherwise the packaged one has
    // loaded the native protocol already.
    if (m_modules == Bare)
        args << QStringLiteral("-n") << QStringLiteral("--load=module-native-protocol-unix");
    args << QStringLiteral("--load=module-null-sink sink_name=nullsink");
    m_daemon.start(QStringLiteral("pulseaudio"), args);
    if (!m_daemon.waitForStarted(5000)) {
        *error = QStringLiteral("pulseaudio does not start: ") + m_daemon.errorString();
        return false;
    }
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (m_daemon.state() == QProcess::NotRunning)
            break;
        if (QFileInfo::exists(m_dir.filePath(QStringLiteral("pulse/native")))) {
            QProcess info;
            info.setProcessEnvironment(environment());
            info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
            if (info.waitForFinished(3000) && info.exitCode() == 0)
                return true;
        }
        QThread::msleep(50);
    }
    QFile log(m_dir.filePath(QStringLiteral("pulse.log")));
    (void)log.open(QIODevice::ReadOnly);
    *error = QStringLiteral("pulseaudio did not come up: ") + QString::fromLocal8Bit(log.readAll());
    return false;
}

} // namespace nbtest

namespace nbtest {

bool PulseServer::addMicrophone(QString* error)
{
    // Media layers leave monitors out of their input devices, so the
    // monitor is remapped into a source of its own.
    for (const QStringList& args : {QStringList{QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                                                QStringLiteral("master=nullsink.monitor"), QStringLiteral("source_name=mic")},
                                    QStringList{QStringLiteral("set-default-source"), QStringLiteral("mic")}}) {
        // The second command names the source that the first one creates, so the order matters and
        // the first failure ends the loop.
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral("pactl"), args);
        if (!p.waitForFinished(5000) || p.exitCode() != 0) {
            *error = QStringLiteral("pactl %1: %2").arg(args.join(u' '), QString::fromLocal8Bit(p.readAllStandardError()));
            return false;
        }
    }
    return true;
}

bool PulseServer::playSilence(QString* error)
{
    m_silence.setProcessEnvironment(environment());
    m_silence.setStandardOutputFile(QProcess::nullDevice());
    m_silence.setStandardErrorFile(QProcess::nullDevice());
    m_silence.start(QStringLiteral("pacat"), {QStringLiteral("-d"), QStringLiteral("nullsink"), QStringLiteral("--format=s16le"),
                                              QStringLiteral("--rate=16000"), QStringLiteral("--channels=1"),
                                              QStringLiteral("--latency-msec=20"), QStringLiteral("/dev/zero")});
    if (!m_silence.waitForStarted(5000)) {
        *error = QStringLiteral("pacat does not start: ") + m_silence.errorString();
        return false;
    }
    // Running once the daemon lists its stream.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && m_silence.state() == QProcess::Running) {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
        if (p.waitForFinished(3000) && !p.readAllStandardOutput().trimmed().isEmpty())
            return settle(error);
        QThread::msleep(50);
    }
    *error = QStringLiteral("the silence does not play");
    return false;
}

bool PulseServer::settle(QString* error)
{
    // A daemon just started hands a recording nothing for up to a second
    // and a half, and what is played meanwhile is lost to it: once one
    // recording has had samples, the next ones have them at once.
    QProcess record;
    record.setProcessEnvironment(environment());
    record.setStandardErrorFile(QProcess::nullDevice());
    record.start(QStringLiteral("parec"), {QStringLiteral("--raw"), QStringLiteral("--format=s16le"), QStringLiteral("--rate=16000"),
                                           QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
    const bool samples = record.waitForStarted(5000) && record.waitForReadyRead(15000);
    record.kill();
    record.waitForFinished(3000);
    if (!samples)
        *error = QStringLiteral("a recording from the daemon has no samples");
    return samples;
}

} // namespace nbtest
