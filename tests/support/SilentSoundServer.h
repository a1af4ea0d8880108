#pragma once
#include <QLocalServer>
#include <QLocalSocket>
#include <QList>
#include <QObject>
#include <QTemporaryDir>

namespace nbtest {

// Listens where a sound server would (PULSE_SERVER=address()): connections
// are taken and kept open, and nothing is ever said on them.
class SilentSoundServer
{
public:
    SilentSoundServer()
    {
        m_server.listen(m_dir.filePath(QStringLiteral("native")));
        QObject::connect(&m_server, &QLocalServer::newConnection, [this] {
            while (QLocalSocket* s = m_server.nextPendingConnection())
                m_kept << s;
        });
    }
    bool listening() const { return m_server.isListening(); }
    QString address() const { return QStringLiteral("unix:") + m_server.fullServerName(); }

private:
    QTemporaryDir m_dir;
    QLocalServer m_server;
    QList<QLocalSocket*> m_kept;
};

} // namespace nbtest
