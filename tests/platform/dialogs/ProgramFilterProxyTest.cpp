/*
 * Checks which files the program filter lets through and how a Windows-style filter string is
 * split. Each proxy test makes empty files in a temporary folder, since the answer can depend on
 * the permissions on disk as well as on the name.
 */
#include "platform/dialogs/OpenFileDialog.h"
#include "platform/dialogs/ProgramFilterProxy.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using nb::dialogs::OpenFileDialog;
using nb::dialogs::ProgramFilterProxy;

namespace {
// Sets the permissions outright in both cases, so the umask has no say in whether the file counts
// as executable.
QString makeFile(const QTemporaryDir& dir, const QString& name, bool executable)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.close();
    QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (executable)
        p |= QFileDevice::ExeOwner;
    f.setPermissions(p);
    return path;
}
} // namespace

TEST(ProgramFilterProxy, ProgramPatternsAlsoAcceptExecutables)
{
    QTemporaryDir dir;
    ProgramFilterProxy proxy;
    proxy.setPatterns({"*.exe", "*.com", "*.bat", "*.cmd"});
    EXPECT_TRUE(proxy.acceptsExecutables());
    EXPECT_TRUE(proxy.acceptsFile(makeFile(dir, "thunderbird", true)));
    // Matches by name alone: the case differs from the pattern and the file is not executable.
    EXPECT_TRUE(proxy.acceptsFile(makeFile(dir, "SETUP.EXE", false)));
    EXPECT_FALSE(proxy.acceptsFile(makeFile(dir, "readme.txt", false)));
    EXPECT_TRUE(proxy.acceptsFile(QStringLiteral("/bin/sh")));
}

TEST(ProgramFilterProxy, TheExecutablesPatternAcceptsExecutableFilesWhateverTheirName)
{
    QTemporaryDir dir;
    ProgramFilterProxy proxy;
    proxy.setPatterns({ProgramFilterProxy::ExecutablesPattern});
    EXPECT_TRUE(proxy.acceptsExecutables());
    EXPECT_TRUE(proxy.acceptsFile(makeFile(dir, "thunderbird", true)));
    EXPECT_TRUE(proxy.acceptsFile(makeFile(dir, "mail.sh", true)));
    // Unlike in the test above, the name does not help here without the executable permission.
    EXPECT_FALSE(proxy.acceptsFile(makeFile(dir, "SETUP.EXE", false)));
    EXPECT_FALSE(proxy.acceptsFile(makeFile(dir, "mailrc", false)));
    // The pattern is a marker and not a name to match: a file called exactly that is still refused
    // when it cannot be executed.
    EXPECT_FALSE(proxy.acceptsFile(makeFile(dir, ProgramFilterProxy::ExecutablesPattern, false)));
    EXPECT_FALSE(proxy.acceptsFile(dir.path())) << "a folder is no program";
}

TEST(ProgramFilterProxy, OtherPatternsMatchNamesOnly)
{
    QTemporaryDir dir;
    ProgramFilterProxy proxy;
    proxy.setPatterns({"*.txt"});
    EXPECT_FALSE(proxy.acceptsExecutables());
    // Being executable does not count once the patterns name no programs.
    EXPECT_FALSE(proxy.acceptsFile(makeFile(dir, "tool", true)));
    EXPECT_TRUE(proxy.acceptsFile(makeFile(dir, "Notes.TXT", false)));
}

TEST(OpenFileDialog, ParsesNulSeparatedFilterUpToTheDoubleNul)
{
    const QChar n(0);
    // Names and patterns alternate, each closed by a NUL, and one more NUL ends the list:
    // Programs, *.exe;*.com, All, *. The semicolon splits the second field into two patterns.
    const QString filter = QStringLiteral("Programs") + n + QStringLiteral("*.exe;*.com") + n + QStringLiteral("All") +
                           n + QStringLiteral("*") + n + n;
    const auto entries = OpenFileDialog::parseFilter(filter);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, "Programs");
    EXPECT_EQ(entries[0].second, (QStringList{"*.exe", "*.com"}));
    EXPECT_EQ(entries[1].first, "All");
    // A lone NUL is an empty list and must not come out as an entry with an empty name.
    EXPECT_TRUE(OpenFileDialog::parseFilter(QString(n)).empty());
}
