/*
 * Makes QtKeychain's asynchronous jobs look like plain blocking calls. Each method creates a job,
 * hands it to runBounded and reads the outcome from the job afterwards. Ownership depends on the
 * result: after true the method deletes the job, after false it must not touch it again. Timers
 * and other non-input events can run on the calling thread during the wait.
 */
#include "platform/protection/KeyringKeyStore.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace nb {

namespace {
// Runs a keychain job and waits for it at most `timeoutMs`. A job that gives
// no answer in time is left to finish (and delete itself) on its own.
bool runBounded(QKeychain::Job* job, int timeoutMs)
{
    // The caller still reads the error and data once the job has finished, so it must not delete
    // itself yet.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // If the job finishes inside start(), quit() hits a loop that is not running yet, and exec()
    // would then wait for the timer.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        // The handler refers to locals of this function, so it has to be cut off before they go
        // out of scope.
        QObject::disconnect(job, nullptr, &loop, nullptr);
        job->setAutoDelete(true);
    }
    return finished;
}
} // namespace

KeyringKeyStore::KeyringKeyStore(QString service, QString account, int timeoutMs)
    : m_service(std::move(service)), m_account(std::move(account)), m_timeoutMs(timeoutMs)
{
}

SecretKeyStore::Lookup KeyringKeyStore::read()
{
    if (!QCoreApplication::instance())
        return {Status::Unavailable, {}};
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(m_account);
    if (!runBounded(job, m_timeoutMs))
        return {Status::Unavailable, {}};
    // Errors other than a missing entry keep the default status, Unavailable.
    Lookup result;
    if (job->error() == QKeychain::NoError)
        result = {Status::Found, job->binaryData()};
    else if (job->error() == QKeychain::EntryNotFound)
        result = {Status::NotFound, {}};
    delete job;
    return result;
}

bool KeyringKeyStore::write(const QByteArray& key)
{
    if (!QCoreApplication::instance())
        return false;
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(m_account);
    job->setBinaryData(key);
    if (!runBounded(job, m_timeoutMs))
        return false;
    const bool ok = job->error() == QKeychain::NoError;
    delete job;
    return ok;
}

bool KeyringKeyStore::remove()
{
    if (!QCoreApplication::instance())
        return false;
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(m_account);
    if (!runBounded(job, m_timeoutMs))
        return false;
    const bool ok = job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
    delete job;
    return ok;
}

} // namespace nb
