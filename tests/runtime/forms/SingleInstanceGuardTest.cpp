/*
 * Checks that only one guard at a time holds the lock of a config folder, within one process,
 * across processes and across login sessions, and that the lock is free again after a normal end
 * or a kill. The rival process is the program named by NB_INSTANCE_HOLDER, which prints "held" or
 * "refused" and then waits. The fixture puts a fresh temporary home into env, for the children,
 * and into the test process's own environment, for the guards made here. A test reads answer()
 * before making its own guard; otherwise the two would race for the lock.
 */
#include "runtime/forms/SingleInstanceGuard.h"
#include "tests/support/NotARegularFile.h"
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>

using nb::SingleInstanceGuard;

namespace {
// A second process that takes the guard; killed or released by the fixture.
class Holder {
public:
    explicit Holder(const QProcessEnvironment& env, const QStringList& args = {})
    {
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("NB_INSTANCE_HOLDER"), args);
    }
    ~Holder()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
    // Loops because output may arrive in pieces. If the process fails to start, exits or stays
    // silent for 10 seconds, the result is an empty string, which matches neither answer.
    QString answer()
    {
        while (!p.canReadLine() && p.waitForReadyRead(10000)) {
        }
        return QString::fromLatin1(p.readLine()).trimmed();
    }
    void crash()
    {
        ::kill(pid_t(p.processId()), SIGKILL);
        // Reaps the child as well: until then its process id still exists, and the lock could look
        // as if its owner were alive.
        p.waitForFinished(5000);
    }
    QProcess p;
};

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        ASSERT_FALSE(env.value("NB_INSTANCE_HOLDER").isEmpty());
        savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", savedConfig); }
    QTemporaryDir home;
    QProcessEnvironment env;
    QByteArray savedConfig;
};
} // namespace

TEST_F(SingleInstance, SecondGuardIsRefusedUntilTheFirstEnds)
{
    auto first = std::make_unique<SingleInstanceGuard>();
    EXPECT_FALSE(first->anotherInstanceRunning());
    EXPECT_TRUE(first->lockFilePath().startsWith(home.path() + "/config/Nimbrelle/"));
    {
        // The inner scope ends the refused guard first, so the third one depends on the first
        // guard's release alone.
        SingleInstanceGuard second;
        EXPECT_TRUE(second.anotherInstanceRunning());
    }
    first.reset();
    SingleInstanceGuard third;
    EXPECT_FALSE(third.anotherInstanceRunning());
}

TEST_F(SingleInstance, AnotherProcessOfTheUserIsSeenFromAnotherSession)
{
    // The other process runs in a different login session of the same user.
    QProcessEnvironment other = env;
    // Only session variables change; the config folder stays the same, and that alone must decide
    // the refusal.
    other.insert("XDG_RUNTIME_DIR", home.path() + "/run-other");
    other.insert("XDG_SESSION_ID", "other-session");
    other.insert("DISPLAY", ":77");
    Holder holder(other);
    ASSERT_EQ(holder.answer(), QStringLiteral("held"));
    SingleInstanceGuard mine;
    EXPECT_TRUE(mine.anotherInstanceRunning());
    Holder third(env);
    EXPECT_EQ(third.answer(), QStringLiteral("refused"));
}

TEST_F(SingleInstance, LockOfACrashedInstanceIsTakenOver)
{
    Holder holder(env);
    ASSERT_EQ(holder.answer(), QStringLiteral("held"));
    {
        SingleInstanceGuard refused;
        // Proves the lock was really held before the crash, so the success below is a takeover.
        ASSERT_TRUE(refused.anotherInstanceRunning());
    }
    holder.crash();
    SingleInstanceGuard mine;
    EXPECT_FALSE(mine.anotherInstanceRunning());
}

// instance.lock as a FIFO kept start-up waiting for ever (QLockFile reads
// the lock it finds). Anything there but a regular file is a lock that
// cannot be made: the program starts, and the thing is left as it is.
TEST_F(SingleInstance, ALockThatIsNotAFileIsNotWaitedOn)
{
    const QString lock = home.path() + "/config/Nimbrelle/instance.lock";
    QDir().mkpath(QFileInfo(lock).absolutePath());
    for (const nbtest::NotARegularFile& kind : nbtest::notRegularFiles()) {
        SCOPED_TRACE(kind.name);
        // Clears what the previous round left: remove() takes anything but a folder, rmdir() an
        // empty folder, and the call that does not apply just fails.
        QFile::remove(lock);
        QDir().rmdir(lock);
        ASSERT_TRUE(kind.make(lock));
        const mode_t before = nbtest::kindAt(lock);
        // Starts as true so that a guard that never answers fails the check below too.
        bool refused = true;
        EXPECT_TRUE(nbtest::returnsWithoutWaiting([&] { refused = SingleInstanceGuard().anotherInstanceRunning(); },
                                                  {lock}));
        EXPECT_FALSE(refused);
        EXPECT_EQ(nbtest::kindAt(lock), before) << "replaced";
    }
}

TEST_F(SingleInstance, DifferentUsersDoNotShareTheLock)
{
    // Another user has another home and config folder.
    QTemporaryDir otherHome;
    // Both processes run under the same system account; the differing folders alone stand for
    // another user.
    QProcessEnvironment other = env;
    other.insert("HOME", otherHome.path());
    other.insert("XDG_CONFIG_HOME", otherHome.path() + "/config");
    Holder holder(other);
    ASSERT_EQ(holder.answer(), QStringLiteral("held"));
    SingleInstanceGuard mine;
    EXPECT_FALSE(mine.anotherInstanceRunning());
}
