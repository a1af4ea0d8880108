/*
 * Checks how SpecialFolders derives the autostart folders from the XDG variables and when it
 * creates them. Each test points a variable at a temporary folder through a guard, then asks for
 * the expected path or has the folder located. The environment belongs to the whole process, so
 * the guards must put it back for the tests that follow.
 */
#include "platform/shell/SpecialFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using nb::shell::SpecialFolders;

namespace {
// Sets a variable for one scope. had tells an unset variable from an empty one, since qgetenv
// returns an empty array for both.
struct EnvGuard {
    QByteArray name, old;
    bool had;
    // The old state is read in the initialisers, before the body overwrites it.
    EnvGuard(const char* n, const QString& v) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n))
    {
        qputenv(n, v.toUtf8());
    }
    ~EnvGuard() { had ? (void)qputenv(name, old) : (void)qunsetenv(name); }
};
} // namespace

TEST(SpecialFolders, UserStartupIsConfigHomeAutostart)
{
    QTemporaryDir dir;
    EnvGuard g("XDG_CONFIG_HOME", dir.path());
    QString path = QStringLiteral("untouched");
    EXPECT_FALSE(SpecialFolders::locate(SpecialFolders::Startup, path)) << "missing folder is not found";
    // A failed lookup leaves the caller's string alone.
    EXPECT_EQ(path, "untouched");
    ASSERT_TRUE(SpecialFolders::locate(SpecialFolders::Startup | SpecialFolders::FlagCreate, path));
    EXPECT_EQ(path, dir.path() + "/autostart");
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(SpecialFolders::locate(SpecialFolders::Startup, path));
}

TEST(SpecialFolders, RelativeConfigHomeFallsBackToHome)
{
    QTemporaryDir dir;
    // A relative path is not accepted here, so HOME has to be redirected as well to make the
    // result predictable.
    EnvGuard g("XDG_CONFIG_HOME", QStringLiteral("relative/dir"));
    EnvGuard h("HOME", dir.path());
    EXPECT_EQ(SpecialFolders::expectedPath(SpecialFolders::Startup), dir.path() + "/.config/autostart");
}

TEST(SpecialFolders, CommonStartupFollowsConfigDirs)
{
    QTemporaryDir dir;
    EnvGuard g("XDG_CONFIG_DIRS", dir.path() + ":/etc/xdg");
    EXPECT_EQ(SpecialFolders::expectedPath(SpecialFolders::CommonStartup), dir.path() + "/autostart");
    // This guard saves the value set by g. It is destroyed first, so g still restores the original
    // value last.
    EnvGuard e("XDG_CONFIG_DIRS", QString());
    EXPECT_EQ(SpecialFolders::expectedPath(SpecialFolders::CommonStartup), "/etc/xdg/autostart");
}

TEST(SpecialFolders, BlockedFolderIsNotFoundEvenWithCreate)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("cfg")));
    // A plain file stands where the configuration folder should be, so no folder can be made
    // beneath it.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EnvGuard g("XDG_CONFIG_HOME", blocker.fileName());
    QString path;
    EXPECT_FALSE(SpecialFolders::locate(SpecialFolders::Startup | SpecialFolders::FlagCreate, path));
    EXPECT_TRUE(path.isEmpty());
}

TEST(SpecialFolders, UnknownFolderNumber)
{
    QString path;
    EXPECT_FALSE(SpecialFolders::locate(5, path));
}
