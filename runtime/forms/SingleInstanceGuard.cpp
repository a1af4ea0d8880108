#include "runtime/forms/SingleInstanceGuard.h"
#include <QDir>
#include <QLockFile>

namespace nb {

namespace {
QString userConfigFolder(const QString& appName)
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + u'/' + appName;
}
} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString& appName, const QString& folder)
{
    const QString dir = folder.isEmpty() ? userConfigFolder(appName) : folder;
    QDir().mkpath(dir);
    m_path = dir + QStringLiteral("/instance.lock");
    m_lock = std::make_unique<QLockFile>(m_path);
    // The program runs for days: a lock is stale only when its owner is gone,
    // never because of its age.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        m_acquired = true;
        return;
    }
    // Only a live owner refuses the start; a lock that cannot be made at all
    // (read-only home, ...) must not keep the user from running the program.
    m_acquired = m_lock->error() != QLockFile::LockFailedError;
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    if (m_lock && m_lock->isLocked())
        m_lock->unlock();
}

} // namespace nb
