#include "SettingsFixture.h"

#include "app/shell/AutostartEntry.h"
#include "platform/shell/SystemVersion.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A file that cannot be opened reads as empty, the same as an empty one, so comparisons with
// expected text fail instead of stopping the test.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeFile(const QString& path, const QByteArray& bytes)
{
    // QFile creates the file but not its folders, so the parents are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
    // runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

using StartupShortcutTest = SettingsFixture;

TEST_F(StartupShortcutTest, TickingCreatesTheEntryAndUntickingRemovesIt)
{
    fullLoad();
    showWindow();
    form->pageTabs->setCurrentIndex(1);
    QTest::mouseClick(form->autoLoadBox, Qt::LeftButton, {}, QPoint(6, form->autoLoadBox->height() / 2));
    EXPECT_EQ(stored("AutoStart"), "1");
    ASSERT_TRUE(QFile::exists(autostartEntry()));

    QSettings entry(autostartEntry(), QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    const QString folder = QCoreApplication::applicationDirPath();
    EXPECT_EQ(entry.value("Type").toString(), "Application");
    EXPECT_TRUE(readAll(autostartEntry()).contains(("\nExec=\"" + folder + "/nimbrelle\"\n").toUtf8()));
    EXPECT_EQ(entry.value("Path").toString(), folder);
    EXPECT_EQ(entry.value("Comment").toString(), "Brodmere Tool Pro - Daemon");
    // The program's icon beside it (this build is not installed), never the program.
    EXPECT_EQ(entry.value("Icon").toString(), folder + "/nimbrelle.svg");
    EXPECT_TRUE(QFileInfo(folder + "/nimbrelle.svg").isFile());
    EXPECT_EQ(entry.value("X-Nimbrelle-ShowCommand").toString(), "7");
    // The desktop's own checker accepts the entry as it was written.
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), {autostartEntry()});
    ASSERT_TRUE(validate.waitForFinished(30000));
    const QByteArray complaints = validate.readAll();
    EXPECT_EQ(validate.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(validate.exitCode(), 0) << complaints.toStdString();
    EXPECT_FALSE(complaints.contains("error")) << complaints.toStdString();

    QTest::mouseClick(form->autoLoadBox, Qt::LeftButton, {}, QPoint(6, form->autoLoadBox->height() / 2));
    EXPECT_EQ(stored("AutoStart"), "0");
    EXPECT_FALSE(QFile::exists(autostartEntry()));
    // Unticking again with the entry gone does nothing.
    AutostartEntry::RemoveStartupShortcut();
    EXPECT_FALSE(QFile::exists(autostartEntry()));
}

// One install layout and the icon expected for it: a bare name to be looked up in the icon theme,
// a full path, or empty when nothing suits.
struct IconCase
{
    const char* what;
    QStringList files; // below the prefix
    const char* icon;  // "<bin>" stands for the program's folder
};

class StartupIcon : public ::testing::TestWithParam<IconCase>
{
};

TEST_P(StartupIcon, NamedWhenInstalledElseTheFileBesideTheProgram)
{
    QTemporaryDir prefix;
    const QString bin = prefix.path() + "/bin";
    QDir().mkpath(bin);
    writeFile(bin + "/nimbrelle", "program");
    for (const QString& f : GetParam().files)
        writeFile(prefix.path() + '/' + f, "icon");
    // For the build tree row, "<bin>/nimbrelle.svg" becomes the temporary prefix plus
    // "/bin/nimbrelle.svg"; rows without the marker are compared as written.
    EXPECT_EQ(AutostartEntry::ProgramIcon(bin), QString::fromLatin1(GetParam().icon).replace("<bin>", bin))
        << GetParam().what;
}

// The third row fixes the precedence: with both a theme icon and a file beside the program, the
// theme name wins. The row with other.svg shows that the file name has to match, not just the
// folder.
INSTANTIATE_TEST_SUITE_P(
    Layouts, StartupIcon,
    ::testing::Values(
        IconCase{"installed, scalable", {"share/icons/hicolor/scalable/apps/nimbrelle.svg"}, "nimbrelle"},
        IconCase{"installed, one size", {"share/icons/hicolor/48x48/apps/nimbrelle.png"}, "nimbrelle"},
        IconCase{"installed and a file beside",
                 {"share/icons/hicolor/scalable/apps/nimbrelle.svg", "bin/nimbrelle.svg"},
                 "nimbrelle"},
        IconCase{"build tree", {"bin/nimbrelle.svg"}, "<bin>/nimbrelle.svg"},
        IconCase{"another program's icon only", {"share/icons/hicolor/scalable/apps/other.svg"}, ""},
        IconCase{"no icon at all", {}, ""}));

TEST_F(StartupShortcutTest, AnExistingEntryIsLeftUntouched)
{
    // The Exec line points to another folder, so any rewrite by the create call would show up in
    // the byte comparison.
    writeFile(autostartEntry(), "[Desktop Entry]\nExec=/elsewhere/nimbrelle\n");
    AutostartEntry::CreateStartupShortcut();
    EXPECT_EQ(readAll(autostartEntry()), "[Desktop Entry]\nExec=/elsewhere/nimbrelle\n");
}

TEST_F(StartupShortcutTest, StoredZeroAtStartLeavesAnEntryAndStoredOneRestoresIt)
{
    writeFile(autostartEntry(), "mine");
    store("AutoStart", "0");
    fullLoad();
    EXPECT_EQ(readAll(autostartEntry()), "mine");

    QFile::remove(autostartEntry());
    store("AutoStart", "1");
    // A second state and window load the changed setting from the start, as the fixture's own pair
    // has already loaded the stored zero.
    ProgramState s2;
    SettingsWindow f2(s2);
    s2.StartingUp = true;
    f2.loadSettings(QString());
    EXPECT_TRUE(QFile::exists(autostartEntry()));
    // Locals are destroyed in reverse order, f2 before s2, so the flag is already set when the
    // window goes away.
    s2.Exiting = true;
}

TEST_F(StartupShortcutTest, FolderThatCannotBeFoundTouchesNothing)
{
    // A regular file stands where the configuration folder should be, so no folder can be created
    // below it and both calls have to cope with that.
    writeFile(home.filePath(QStringLiteral("blocker")), "x");
    EnvOverride blocked("XDG_CONFIG_HOME", home.filePath(QStringLiteral("blocker")));
    AutostartEntry::CreateStartupShortcut();
    AutostartEntry::RemoveStartupShortcut();
    EXPECT_EQ(readAll(home.filePath(QStringLiteral("blocker"))), "x");
    EXPECT_FALSE(QFile::exists(autostartEntry()));
}

TEST_F(StartupShortcutTest, NtPlatformUsesTheSystemAutostartFolder)
{
    QTemporaryDir system;
    EnvOverride dirs("XDG_CONFIG_DIRS", system.path());
    QDir().mkpath(system.path() + "/autostart");
    nb::shell::SystemVersion::overridePlatformId(nb::shell::SystemVersion::Win32NT);
    EXPECT_TRUE(AutostartEntry::IsWindowsNT());
    AutostartEntry::CreateStartupShortcut();
    // Both results are kept in variables and checked after the platform override is back to 0,
    // which also lets the last line confirm that the override has ended.
    const bool made = QFile::exists(system.path() + "/autostart/Nimbrelle.desktop");
    AutostartEntry::RemoveStartupShortcut();
    const bool gone = !QFile::exists(system.path() + "/autostart/Nimbrelle.desktop");
    nb::shell::SystemVersion::overridePlatformId(0);
    EXPECT_TRUE(made);
    EXPECT_TRUE(gone);
    EXPECT_FALSE(QFile::exists(autostartEntry()));
    EXPECT_FALSE(AutostartEntry::IsWindowsNT());
}

TEST_F(StartupShortcutTest, ShellLinkNeedsFileAndTarget)
{
    const QString link = home.filePath(QStringLiteral("x.desktop"));
    EXPECT_FALSE(AutostartEntry::CreateShellLink(link, QString(), "/tmp", QString(), QString(), 0, 7));
    EXPECT_FALSE(AutostartEntry::CreateShellLink(QString(), "/bin/true", "/tmp", QString(), QString(), 0, 7));
    EXPECT_FALSE(QFile::exists(link));
    // The working folder may be empty, unlike the link path and the target. Success at the same
    // path also shows that the earlier refusals were not caused by an unwritable location.
    EXPECT_TRUE(AutostartEntry::CreateShellLink(link, "/bin/true", QString(), QString(), QString(), 0, 1));
    EXPECT_TRUE(QFile::exists(link));
}

namespace {
// The name becomes the suffix of the test's name, so it must be unique and made of letters, digits
// or underscores.
struct FolderCase {
    const char* name;
    const char* folder; // bytes of the program folder's name
    bool written;
};

// Copies the file at `from` to the raw path `to` as an executable.
bool copyExecutable(const QString& from, const QByteArray& to)
{
    const QByteArray bytes = readAll(from);
    // Opened with the raw bytes because a QString cannot carry every byte sequence that a file
    // name may hold.
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0755);
    if (fd < 0 || bytes.isEmpty())
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    // The close comes first in the condition so that it also happens after a short write. It must
    // be done before the copy is run, since Linux refuses to execute a file still open for
    // writing.
    return ::close(fd) == 0 && ok;
}

// Runs the raw path `program` with the environment plus `extra`; its exit code.
int run(const QByteArray& program, const QList<QByteArray>& extra)
{
    // The extra variables go in front of the inherited ones because getenv normally returns the
    // first match, so they win over a duplicate.
    QList<QByteArray> env = extra;
    for (char** e = environ; *e; ++e)
        env.append(*e);
    std::vector<char*> envp;
    // The pointers lead into the arrays held by env, which must stay unchanged until the spawn has
    // returned.
    for (QByteArray& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    QByteArray arg0 = program;
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself, so anything but zero means that no child was
    // started.
    if (::posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1 and cannot be mistaken for a clean exit with 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

class ProgramFolderName : public ::testing::TestWithParam<FolderCase> {};

// The entry starts the very program that wrote it, or is not written at all
// when the folder's name cannot be put into a desktop entry (UTF-8 only).
TEST_P(ProgramFolderName, EntryStartsExactlyThisProgramOrIsNotWritten)
{
    const QString writer = qEnvironmentVariable("NB_AUTOSTART_WRITER");
    ASSERT_FALSE(writer.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder name is appended as bytes; going through QString could alter the invalid
    // sequences under test.
    const QByteArray folder = QFile::encodeName(dir.path()) + '/' + GetParam().folder;
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QByteArray program = folder + "/nimbrelle";
    ASSERT_TRUE(copyExecutable(writer, program));
    // The copy finds its libraries where the original does.
    const QByteArray libs = QFile::encodeName(QFileInfo(writer).absolutePath());
    // The child must exit with 0 in the rows without an entry too, so leaving the entry out may
    // not look like a crash.
    ASSERT_EQ(run(program, {"XDG_CONFIG_HOME=" + QFile::encodeName(dir.filePath("config")),
                            "LD_LIBRARY_PATH=" + libs, "QT_QPA_PLATFORM=offscreen"}), 0);

    const QString entry = dir.filePath("config/autostart/Nimbrelle.desktop");
    if (!GetParam().written) {
        EXPECT_FALSE(QFile::exists(entry)) << readAll(entry).toStdString();
        return;
    }
    const QByteArray text = readAll(entry);
    EXPECT_TRUE(text.contains("\nExec=\"" + program + "\"\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nPath=" + folder + "\n")) << text.toStdString();
}

// In the refused rows, \xe9 opens a three-byte sequence that never continues, \x80 continues
// nothing, and \xe2\x82 lacks its third byte. The accepted Utf8 row also has a space, which Exec
// holds inside quotes and Path holds bare.
INSTANTIATE_TEST_SUITE_P(Table, ProgramFolderName, ::testing::Values(
    FolderCase{"Plain", "programs", true},
    FolderCase{"Utf8", "caf\xc3\xa9 \xe2\x82\xac", true},
    FolderCase{"Latin1", "caf\xe9", false},
    FolderCase{"StrayContinuationByte", "\x80tools", false},
    FolderCase{"CutSequence", "abc\xe2\x82", false}),
    [](const auto& info) { return std::string(info.param.name); });
