#pragma once
// A notification-area host (trayer) on the test's X display, started by the
// test after the program, as on a slow desktop, and stopped with it.
#include "tests/support/StallDetector.h"

#include <QProcess>

namespace nbtest {

class TrayHost
{
public:
    TrayHost()
    {
        m_p.setProgram(QStringLiteral("trayer"));
        m_p.setArguments({"--edge", "bottom", "--align", "right", "--SetDockType", "false", "--widthtype", "pixel",
                          "--width", "200", "--heighttype", "pixel", "--height", "32"});
        m_p.setProcessChannelMode(QProcess::ForwardedChannels);
        m_p.start();
    }
    ~TrayHost()
    {
        m_p.terminate();
        if (!m_p.waitForFinished(3000)) {
            m_p.kill();
            m_p.waitForFinished(3000);
        }
    }
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    bool started()
    {
        const ExcusedWait own;
        return m_p.waitForStarted(5000);
    }

private:
    QProcess m_p;
};

} // namespace nbtest
