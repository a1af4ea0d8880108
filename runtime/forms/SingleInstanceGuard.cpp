#include "runtime/forms/SingleInstanceGuard.h"
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <cerrno>
#include <sys/stat.h>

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
    // The folder holds the user's settings and secrets: it is made 0700.
    QDir().mkpath(QFileInfo(dir).absolutePath());
    ::mkdir(QFile::encodeName(dir).constData(), 0700);
    m_path = dir + QStringLiteral("/instance.lock");
    // QLockFile reads a lock it finds to see whether its owner lives, and
    // would wait on a FIFO for ever. Anything there but a regular file is a
    // lock that cannot be made, which does not keep the user from running.
    struct stat st {};
    if (::stat(QFile::encodeName(m_path).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        qWarning().noquote() << "Nimbrelle: no instance lock:" << m_path << "is not a regular file";
        m_acquired = true;
        return;
    }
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
