#include "platform/settings/SettingsStore.h"
#include "tests/support/NotARegularFile.h"
#include "tests/support/SmallDisk.h"
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

using nb::SettingsStore;

namespace {
// The store's folder is not created here, so the first write of a test has to make it unless the
// test does so itself.
class Store : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("Nimbrelle/Nimbrelle.conf");
    }
    QTemporaryDir dir;
    QString path;
};
} // namespace

TEST_F(Store, AbsentKeyIsNulloptEmptyValueIsEmptyText)
{
    SettingsStore s(path);
    EXPECT_FALSE(s.value("Setup", "Interval"));
    // Clearing a setting is done by storing an empty text, which must stay distinct from a setting
    // never made.
    ASSERT_TRUE(s.setValue("Setup", "Xpos", ""));
    const auto v = SettingsStore(path).value("Setup", "Xpos");
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->isEmpty());
    EXPECT_FALSE(SettingsStore(path).value("ServerList", "Xpos")); // sections are apart
}

TEST_F(Store, NothingIsDeletedByLaterWrites)
{
    SettingsStore s(path);
    ASSERT_TRUE(s.setValue("ServerList", "Server1", "a|b|c|d|1"));
    ASSERT_TRUE(s.setValue("ServerList", "Server2", "e|f|g|h|0"));
    ASSERT_TRUE(s.setValue("ServerList", "Server1", ""));
    ASSERT_TRUE(s.setValue("Setup", "Interval", "10"));
    SettingsStore again(path);
    // Comparing the optional with an empty QString fails on nullopt, so this proves that the key
    // is still there with an empty value and was not removed.
    EXPECT_EQ(again.value("ServerList", "Server1"), QString());
    EXPECT_EQ(again.value("ServerList", "Server2"), QStringLiteral("e|f|g|h|0"));
    EXPECT_EQ(again.value("Setup", "Interval"), QStringLiteral("10"));
}

class RoundTrip : public Store, public ::testing::WithParamInterface<const char16_t*> {};

TEST_P(RoundTrip, ValueComesBackExactly)
{
    const QString value = QString::fromUtf16(GetParam());
    ASSERT_TRUE(SettingsStore(path).setValue("Setup", "Speech0", value));
    // Makes the store read and write the whole file once more, so a value that was escaped wrongly
    // or decoded twice would show.
    ASSERT_TRUE(SettingsStore(path).setValue("Setup", "After", "x")); // a later write keeps it
    const auto back = SettingsStore(path).value("Setup", "Speech0");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, value) << value.toStdString();
    EXPECT_EQ(back->toUtf8(), value.toUtf8());
}

// Each text means something to the INI format or to QSettings: outer blanks get trimmed, commas
// split a value into a list, ';' starts a comment, backslashes and quotes are escapes, '@'
// introduces a typed value and '@@' is its escaped form. All of them must come back as plain text.
INSTANTIATE_TEST_SUITE_P(Table, RoundTrip, ::testing::Values(
    u"plain", u" leading", u"trailing ", u"   ", u"\t tab and blanks \t", u"a|b|c||",
    u"\"quoted\"", u"'single'", u"\"", u"back\\slash\\", u"C:\\Program Files\\mail.exe", u"\\\\server\\share",
    u"Ünïcödé € – ß", u"日本語のテキスト", u"\U0001F600 emoji", u"line\nbreak\r\nand\rcr", u"\x01\x1f control",
    u"@Variant(QString)", u"@Invalid()", u"@@", u"a, b, c", u",", u";not a comment", u"#not a comment",
    u"key=value", u"=", u"[Section]", u"%7C%25%", u"true", u"0", u"-0.50", u"Hi, I will be checking your e-mail for you."));

TEST_F(Store, LongValuesRoundTrip)
{
    QString big;
    // Since 7919 leaves 34 modulo 95, the characters step through all of 0x20 to 0x7E: i = 0 gives
    // a blank, i = 1 gives 0x42, 'B'. Every hundredth step adds four awkward characters, which
    // makes 20800 in all.
    for (int i = 0; i < 20000; ++i)
        big += QChar(char16_t(0x20 + (i * 7919) % 0x5F)) + (i % 100 == 0 ? QString("é|\\\"") : QString());
    ASSERT_TRUE(SettingsStore(path).setValue("Setup", "Big", big));
    EXPECT_EQ(SettingsStore(path).value("Setup", "Big"), big);
}

TEST_F(Store, UserStoreFollowsXdgConfigHomeAsItChanges)
{
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // forUser() must look at the variable on each call; a folder remembered from the first call
    // would make the checks on "two" fail.
    qputenv("XDG_CONFIG_HOME", dir.filePath("one").toUtf8());
    ASSERT_TRUE(SettingsStore::forUser().setValue("Setup", "Interval", "5"));
    EXPECT_EQ(SettingsStore::forUser().filePath(), dir.filePath("one/Nimbrelle/Nimbrelle.conf"));
    qputenv("XDG_CONFIG_HOME", dir.filePath("two").toUtf8());
    // The new folder has no store yet, and reading it must give nullopt, not the value from the
    // former folder.
    EXPECT_FALSE(SettingsStore::forUser().value("Setup", "Interval"));
    EXPECT_EQ(SettingsStore::userFolder(), dir.filePath("two/Nimbrelle"));
    qputenv("XDG_CONFIG_HOME", dir.filePath("one").toUtf8());
    EXPECT_EQ(SettingsStore::forUser().value("Setup", "Interval"), QStringLiteral("5"));
    qputenv("XDG_CONFIG_HOME", saved);
}

TEST_F(Store, UnwritableStoreReportsFailureAndKeepsTheOldValue)
{
    ASSERT_TRUE(SettingsStore(path).setValue("Setup", "Interval", "10"));
    // A path below a plain file can be opened by nobody, not even by root, whom file permissions
    // would not stop.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(SettingsStore(dir.filePath("file/Nimbrelle.conf")).setValue("Setup", "Interval", "20"));
    EXPECT_EQ(SettingsStore(path).value("Setup", "Interval"), QStringLiteral("10"));
}

// One write on top of a store that holds Interval=10 and an empty Xpos. The write must succeed in
// every case; rewritten tells whether the file may change for it.
struct RewriteCase
{
    const char* what;
    const char* key;
    const char* value;
    bool rewritten;
};

class Rewrite : public Store, public ::testing::WithParamInterface<RewriteCase> {};

// Every write renames a new file over the old one, so an untouched file keeps
// its inode and its (back-dated) modification time.
TEST_P(Rewrite, OnlyAChangedValueRewritesTheFile)
{
    const RewriteCase& c = GetParam();
    ASSERT_TRUE(SettingsStore(path).setValue("Setup", "Interval", "10"));
    ASSERT_TRUE(SettingsStore(path).setValue("Setup", "Xpos", ""));
    const QByteArray file = QFile::encodeName(path);
    // The time is set far back because only whole seconds are compared below: a rewrite within the
    // same second would otherwise look like no rewrite.
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.constData(), old, 0), 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.constData(), &before), 0);

    ASSERT_TRUE(SettingsStore(path).setValue("Setup", c.key, c.value)) << c.what;
    struct stat after {};
    ASSERT_EQ(::stat(file.constData(), &after), 0);
    // Either sign is enough: a renamed new file has another inode, while a file overwritten in
    // place would keep its inode and show a new time.
    const bool rewritten = after.st_ino != before.st_ino || after.st_mtim.tv_sec != before.st_mtim.tv_sec;
    EXPECT_EQ(rewritten, c.rewritten) << c.what;
    EXPECT_EQ(SettingsStore(path).value("Setup", c.key), QString::fromUtf8(c.value)) << c.what;
}

// An empty text for the absent Ypos is a change, since the key would read as nullopt before and as
// empty after. For Xpos, which is already stored empty, the same text changes nothing.
INSTANTIATE_TEST_SUITE_P(Table, Rewrite, ::testing::Values(
    RewriteCase{"the same value", "Interval", "10", false},
    RewriteCase{"the same empty value", "Xpos", "", false},
    RewriteCase{"another value", "Interval", "11", true},
    RewriteCase{"a new key", "Timeout", "10", true},
    RewriteCase{"the empty text for an absent key", "Ypos", "", true}));

// A batch holds its writes: they read back at once but the file on disk stays
// as it was (same inode, same back-dated time) until the outermost batch
// ends, and then holds every one of them.
TEST_F(Store, BatchedWritesReachTheDiskTogetherWhenTheOutermostBatchEnds)
{
    ASSERT_TRUE(SettingsStore(path).setValue("Setup", "Interval", "10"));
    const QByteArray file = QFile::encodeName(path);
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.constData(), old, 0), 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.constData(), &before), 0);
    // A failing stat() counts as touched, so a file that has vanished cannot pass for an unchanged
    // one.
    auto untouched = [&] {
        struct stat now {};
        return ::stat(file.constData(), &now) == 0 && now.st_ino == before.st_ino
               && now.st_mtim.tv_sec == before.st_mtim.tv_sec;
    };
    // Reads the file through QSettings, because a SettingsStore would also return values that the
    // batch still holds back. An absent key gives an invalid QVariant.
    auto onDisk = [&](const char* key) {
        return QSettings(path, QSettings::IniFormat).value(QStringLiteral("Setup/") + QLatin1String(key));
    };
    {
        SettingsStore::WriteBatch outer;
        ASSERT_TRUE(SettingsStore(path).setValue("Setup", "Interval", "11"));
        {
            // Batches nest: the end of this one must leave its two writes with the outer batch.
            SettingsStore::WriteBatch inner;
            ASSERT_TRUE(SettingsStore(path).setValue("Setup", "Timeout", "10"));
            ASSERT_TRUE(SettingsStore(path).setValue("Setup", "Xpos", ""));
        }
        EXPECT_TRUE(untouched()) << "the inner batch's end wrote the file";
        // This is a new store object, so the held values are shared between stores on the same
        // path and do not belong to the one that wrote them.
        EXPECT_EQ(SettingsStore(path).value("Setup", "Interval"), QStringLiteral("11"));
        EXPECT_EQ(SettingsStore(path).value("Setup", "Xpos"), QString());
        EXPECT_EQ(onDisk("Interval").toString(), QStringLiteral("10"));
        EXPECT_FALSE(onDisk("Timeout").isValid());
    }
    // The outer batch has just gone out of scope, and that alone causes the write; there is no
    // separate call to commit.
    EXPECT_FALSE(untouched());
    EXPECT_EQ(onDisk("Interval").toString(), QStringLiteral("11"));
    EXPECT_EQ(onDisk("Timeout").toString(), QStringLiteral("10"));
    // Checked apart from the text, since an absent key would turn into an empty string too.
    ASSERT_TRUE(onDisk("Xpos").isValid());
    EXPECT_TRUE(onDisk("Xpos").toString().isEmpty());
    // Outside a batch, writes are on disk at once again.
    ASSERT_TRUE(SettingsStore(path).setValue("Setup", "Ypos", "5"));
    EXPECT_EQ(onDisk("Ypos").toString(), QStringLiteral("5"));
}

class DamagedStore : public Store, public ::testing::WithParamInterface<const char*> {};

// A hand-damaged file still reads, stays writable, and nothing readable is lost.
TEST_P(DamagedStore, ReadsKeepsWhatItCanAndStaysWritable)
{
    // Percent-encoding lets the table hold zero bytes, which would end a C string: %00%01%02
    // becomes the three bytes 0, 1, 2.
    const QByteArray damage = QByteArray::fromPercentEncoding(GetParam());
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The damage comes last, inside [Setup], so the write of Timeout below has to deal with the
    // very section that holds it.
    f.write("[ServerList]\nServer1=a|b|c|d|1\n[Setup]\nInterval=7\n" + damage + "\n");
    f.close();
    SettingsStore s(path);
    EXPECT_EQ(s.value("ServerList", "Server1"), QStringLiteral("a|b|c|d|1"));
    EXPECT_EQ(s.value("Setup", "Interval"), QStringLiteral("7"));
    ASSERT_TRUE(s.setValue("Setup", "Timeout", "10"));
    SettingsStore again(path);
    EXPECT_EQ(again.value("Setup", "Timeout"), QStringLiteral("10"));
    EXPECT_EQ(again.value("ServerList", "Server1"), QStringLiteral("a|b|c|d|1"));
    EXPECT_EQ(again.value("Setup", "Interval"), QStringLiteral("7"));
    // A second write, now on a file the store has itself produced from the damaged one, shows that
    // the first repair left nothing that blocks later writes.
    ASSERT_TRUE(again.setValue("Setup", "Timeout", "20"));
    EXPECT_EQ(SettingsStore(path).value("Setup", "Timeout"), QStringLiteral("20"));
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedStore, ::testing::Values(
    "garbage line without equals", "%00%01%02", "[Unterminated section", "%FF%FE%FF", "=only value"));

struct NotAFileCase {
    const char* what;
    const char* at;       // where the thing stands, beside the store
    const char* interval; // what the stored Interval then reads as
};

class StoreNotAFile : public Store, public ::testing::WithParamInterface<NotAFileCase> {};

// QSettings opens the store and its lock itself, and a FIFO there made every
// read and write wait for ever. Such a store reads as empty (a store whose
// lock is such a thing still reads), is never written, the failed write
// names the file, and the thing is left alone.
TEST_P(StoreNotAFile, IsNeitherWaitedOnNorReplaced)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString thing = path + QString::fromLatin1(GetParam().at);
    if (GetParam().at[0] != 0) {
        ASSERT_TRUE(SettingsStore(path).setValue("Setup", "Interval", "10"));
    }
    QStringList told;
    SettingsStore::setWriteFailedHandler([&](const QString& m) { told.append(m); });
    for (const nbtest::NotARegularFile& kind : nbtest::notRegularFiles()) {
        SCOPED_TRACE(std::string(GetParam().what) + " is " + kind.name);
        QFile::remove(thing);
        QDir().rmdir(thing);
        ASSERT_TRUE(kind.make(thing));
        const mode_t before = nbtest::kindAt(thing);
        told.clear();
        std::optional<QString> read = QStringLiteral("unset");
        QHash<QString, QString> section{{"unset", "unset"}};
        bool written = true;
        EXPECT_TRUE(nbtest::returnsWithoutWaiting([&] {
            SettingsStore s(path);
            read = s.value("Setup", "Interval");
            section = s.values("Setup");
            written = s.setValue("Setup", "Timeout", "5");
        }, {thing}));
        const QString interval = QString::fromLatin1(GetParam().interval);
        EXPECT_EQ(read.value_or("absent"), interval);
        EXPECT_EQ(section.value("Interval", "absent"), interval);
        EXPECT_EQ(section.size(), interval == "absent" ? 0 : 1);
        EXPECT_FALSE(written);
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0], thing + " is not a regular file");
        EXPECT_EQ(nbtest::kindAt(thing), before) << "replaced";
    }
    SettingsStore::setWriteFailedHandler({});
}

INSTANTIATE_TEST_SUITE_P(Table, StoreNotAFile, ::testing::Values(
    NotAFileCase{"the store", "", "absent"},
    NotAFileCase{"the store's lock", ".lock", "10"}),
    [](const auto& info) { return std::string(info.param.at[0] ? "Lock" : "Store"); });

// A writer killed at a random moment leaves the old or the new store, never a
// broken one, and nothing written before it is lost.
TEST_F(Store, WriterKilledMidWriteLeavesAWholeStore)
{
    // The program to be killed is named by the environment; without it the test fails instead of
    // being skipped.
    const QString writer = qEnvironmentVariable("NB_SETTINGS_WRITER");
    ASSERT_FALSE(writer.isEmpty());
    // A large payload makes each write take longer and so widens the time in which the kill can
    // land inside one.
    constexpr int kLength = 300000;
    ASSERT_TRUE(SettingsStore(path).setValue("Setup", "Keep", "kept | value"));
    int lastRound = -1;
    for (int attempt = 0; attempt < 8; ++attempt) {
        QProcess p;
        p.start(writer, {path, QString::number(kLength)});
        ASSERT_TRUE(p.waitForStarted(5000));
        // Waits until a whole line has arrived, as a single read may bring only part of it. The
        // loop also ends on a timeout or when the writer quits, and the check of the line then
        // fails.
        while (!p.canReadLine() && p.waitForReadyRead(10000)) {
        }
        ASSERT_EQ(p.readLine().trimmed(), QByteArray("started"));
        // 5 to 59 ms, as the upper bound is exclusive. The random delay spreads the eight kills
        // over different points of a write.
        QThread::msleep(QRandomGenerator::global()->bounded(5, 60));
        ::kill(pid_t(p.processId()), SIGKILL);
        ASSERT_TRUE(p.waitForFinished(5000));
        // Shows that the signal ended the writer; one that had already finished by itself would
        // prove nothing about a write cut short.
        ASSERT_EQ(p.exitStatus(), QProcess::CrashExit);

        SettingsStore s(path);
        const auto payload = s.value("Setup", "Payload");
        // From here on the test relies on the writer having stored both a Payload and a Round
        // before it was killed.
        ASSERT_TRUE(payload);
        ASSERT_EQ(payload->size(), kLength);
        // A payload is one letter repeated, so its first letter must account for the full length.
        // A mix of two rounds would keep the length but lower this count.
        EXPECT_EQ(payload->count(payload->at(0)), kLength) << "payload mixes two writes";
        const auto round = s.value("Setup", "Round");
        ASSERT_TRUE(round);
        const int n = round->toInt();
        // Payload is written before Round: it belongs to round n or n + 1.
        const QChar now(char16_t(u'a' + n % 26)), next(char16_t(u'a' + (n + 1) % 26));
        // With Round 25 the payload is all 'z', or all 'a' when the kill fell between the two
        // writes; Round 27 allows 'b' or 'c'.
        EXPECT_TRUE(payload->at(0) == now || payload->at(0) == next);
        EXPECT_EQ(s.value("Setup", "Keep"), QStringLiteral("kept | value"));
        lastRound = n;
        // The store stays writable after the kill (no lock is left in the way).
        ASSERT_TRUE(s.setValue("Setup", "After", QString::number(attempt)));
        EXPECT_EQ(SettingsStore(path).value("Setup", "After"), QString::number(attempt));
    }
    EXPECT_GE(lastRound, 0);
}

// The config folder and the store hold user names, servers and protected
// passwords: made 0700 and 0600 whatever the umask allows, and a folder and
// store left readable by an older version are tightened at start-up; the
// parents of the folder are left as they are.
TEST_F(Store, FolderAndStoreAreTheUsersAlone)
{
    const mode_t umaskBefore = ::umask(022);
    const QString folder = QFileInfo(path).absolutePath();
    auto mode = [](const QString& p) {
        struct stat st {};
        return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    };
    ASSERT_TRUE(SettingsStore(path).setValue("Setup", "Interval", "10"));
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(mode(path), 0600u);
    ASSERT_TRUE(SettingsStore(path).setValue("Setup", "Interval", "11"));
    EXPECT_EQ(mode(path), 0600u) << "a rewrite keeps it private";

    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    const mode_t parent = mode(dir.path());
    SettingsStore(path).tidy();
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(mode(path), 0600u);
    EXPECT_EQ(mode(dir.path()), parent);
    EXPECT_EQ(SettingsStore(path).value("Setup", "Interval"), QStringLiteral("11"));
    // Only the others' rights go: a store the user made read-only stays so.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    SettingsStore(path).tidy();
    EXPECT_EQ(mode(path), 0400u);
    ::umask(umaskBefore);
}

struct LeftoverCase {
    const char* name; // beside the store
    bool old;         // back-dated by two hours, else dated an hour ahead (just written, however slow the test)
    bool removed;
};

// A writer killed between writing its save file and renaming it over the
// store leaves "Nimbrelle.conf.XXXXXX" behind, one more per kill. Start-up
// removes those of that exact pattern once they are stale (no writer holds
// the store's lock and they were not written just now); nothing else.
TEST_F(Store, StartUpRemovesOnlyStaleSaveFilesOfTheStore)
{
    ASSERT_TRUE(SettingsStore(path).setValue("Setup", "Interval", "10"));
    const QString folder = QFileInfo(path).absolutePath();
    // A name as Qt makes them for the save file of the store (QSaveFile
    // names its file as QTemporaryFile does a template without X's).
    QString real;
    {
        QTemporaryFile named(path);
        named.setAutoRemove(false);
        ASSERT_TRUE(named.open());
        real = QFileInfo(named.fileName()).fileName();
    }
    ASSERT_FALSE(real.isEmpty());
    const std::string realName = real.toStdString();
    const LeftoverCase cases[] = {
        {realName.c_str(), true, true},
        {"Nimbrelle.conf.a1B2c3", true, true},
        {"Nimbrelle.conf.a1B2c4", false, false},
        {"Nimbrelle.conf.a1B2c", true, false},
        {"Nimbrelle.conf.a1B2c3d", true, false},
        {"Nimbrelle.conf.a1-2c3", true, false},
        {"Nimbrelle.conf.bak", true, false},
        {"Nimbrelle.conf", true, false},
        {"agent.conf.a1B2c3", true, false},
        {"xNimbrelle.conf.a1B2c3", true, false},
    };
    const timespec twoHoursAgo[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
    const timespec anHourAhead[2] = {{time(nullptr) + 3600, 0}, {time(nullptr) + 3600, 0}};
    for (const LeftoverCase& c : cases) {
        const QString p = QDir(folder).filePath(QString::fromLatin1(c.name));
        if (!QFile::exists(p)) {
            QFile f(p);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[Setup]\nInterval=3\n");
        }
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(p).constData(), c.old ? twoHoursAgo : anHourAhead, 0), 0);
    }
    // Of the pattern, but a folder and a link: not files of ours.
    const QString folderLike = QDir(folder).filePath("Nimbrelle.conf.F0lder");
    const QString linkLike = QDir(folder).filePath("Nimbrelle.conf.L1nked");
    ASSERT_TRUE(QDir().mkdir(folderLike));
    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere"), linkLike));
    for (const QString& p : {folderLike, linkLike}) {
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(p).constData(), twoHoursAgo, AT_SYMLINK_NOFOLLOW), 0);
    }

    {
        // While a writer holds the store's lock, its save file is in use.
        QLockFile writer(path + ".lock");
        ASSERT_TRUE(writer.tryLock(0));
        SettingsStore(path).tidy();
        EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(real)));
    }
    SettingsStore(path).tidy();
    for (const LeftoverCase& c : cases)
        EXPECT_EQ(QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(c.name))), !c.removed) << c.name;
    EXPECT_TRUE(QFileInfo(folderLike).isDir());
    EXPECT_TRUE(QFileInfo(linkLike).isSymLink());
    EXPECT_EQ(SettingsStore(path).value("Setup", "Interval"), QStringLiteral("10"));
}

// Several values written together land together or not at all.
TEST_F(Store, SetValuesWritesAllEntriesInOneStep)
{
    SettingsStore s(path);
    // Each entry is section, key, value; one call may span several sections.
    ASSERT_TRUE(s.setValues({{"ServerList", "Server1", "a|b|c|d|1"},
                             {"ServerList", "Server2", ""},
                             {"Setup", "Xpos", "12"}}));
    SettingsStore again(path);
    EXPECT_EQ(again.value("ServerList", "Server1"), QStringLiteral("a|b|c|d|1"));
    EXPECT_EQ(again.value("ServerList", "Server2"), QString());
    EXPECT_EQ(again.value("Setup", "Xpos"), QStringLiteral("12"));
    // One entry without a key spoils the batch: nothing of it is written.
    EXPECT_FALSE(s.setValues({{"Setup", "Xpos", "99"}, {"Setup", "", "x"}}));
    // The valid entry stands before the bad one, so this fails if entries are stored one by one
    // until an error turns up: Xpos would then read 99.
    EXPECT_EQ(SettingsStore(path).value("Setup", "Xpos"), QStringLiteral("12"));
}

// With the disk full the write fails, says so, and the store keeps what it had.
TEST_F(Store, FullDiskFailsTheWriteAndKeepsTheOldStore)
{
    // Has to be in place before the first write, so that the store's folder lies on the small
    // disk. Where such a disk cannot be mounted the test is skipped, not failed.
    nbtest::SmallDisk disk(QFileInfo(path).absolutePath());
    if (!disk.isMounted())
        GTEST_SKIP() << disk.reason().toStdString();
    ASSERT_TRUE(SettingsStore(path).setValues({{"Setup", "Interval", "10"}, {"Setup", "Timeout", "5"}}));
    ASSERT_TRUE(disk.fill());
    // The 8192 characters make the new file need space that the full disk does not have. Interval
    // changes in the same call, so a partial write would show as 20 below.
    EXPECT_FALSE(SettingsStore(path).setValues({{"Setup", "Interval", "20"}, {"Setup", "Big", QString(8192, 'b')}}));
    SettingsStore after(path);
    EXPECT_EQ(after.value("Setup", "Interval"), QStringLiteral("10"));
    EXPECT_EQ(after.value("Setup", "Timeout"), QStringLiteral("5"));
    // Nothing of the failed call may be visible, neither the changed key nor the new one.
    EXPECT_FALSE(after.value("Setup", "Big"));
    disk.free();
    // A failure must not stick: once there is room again, the same path takes writes as before.
    EXPECT_TRUE(SettingsStore(path).setValue("Setup", "Interval", "30"));
    EXPECT_EQ(SettingsStore(path).value("Setup", "Interval"), QStringLiteral("30"));
}

struct UnclosedCase {
    // Becomes the test's name through the generator at the end of the table, so it must be unique
    // and made of letters and digits only.
    const char* name;
    const char* file;    // the store as a hand edit left it
    const char* server1; // what Accounts/Server1 then holds
};

class UnclosedSection : public Store, public ::testing::WithParamInterface<UnclosedCase> {};

// A section line without its "]" is one unreadable line: the keys behind it
// stay in their section, now and after the next write; everything else of
// the file reads as before.
TEST_P(UnclosedSection, KeysBehindItStayInTheirSection)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GetParam().file);
    f.close();
    // The first round reads the file as edited by hand and then makes the store rewrite it; the
    // second reads what the store wrote. Keys that moved to another section during the rewrite
    // would be missed only then.
    for (int round = 0; round < 2; ++round) {
        SettingsStore s(path);
        EXPECT_EQ(s.value("ServerList", "Server1"), QString::fromUtf8(GetParam().server1)) << round;
        EXPECT_EQ(s.value("ServerList", "Server2"), QStringLiteral("B|s|u||1")) << round;
        // Server3 is stored empty and must stay present, so nullopt would fail here.
        EXPECT_EQ(s.value("ServerList", "Server3"), QString()) << round;
        EXPECT_EQ(s.value("Setup", "Interval"), QStringLiteral("7")) << round;
        ASSERT_TRUE(s.setValue("Setup", "Timeout", "10"));
    }
    QFile back(path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_FALSE(back.readAll().contains("[Broken]")) << "dropped, not turned into a section";
}

// In BracketOnlyInAComment the ']' comes after ';' and closes nothing, and that file also lacks a
// final line end. In InsideAQuotedValue the line starting with '[' belongs to a value that spans
// two lines: it must be kept, so looking at line starts without following the quotes is not
// enough.
INSTANTIATE_TEST_SUITE_P(Table, UnclosedSection, ::testing::Values(
    UnclosedCase{"BetweenAccounts", "[ServerList]\nServer1=A|s|u||1\n[Broken\nServer2=B|s|u||1\nServer3=\n[Setup]\nInterval=7\n", "A|s|u||1"},
    UnclosedCase{"CrLfAndBlanks", "[ServerList]\r\nServer1=A|s|u||1\r\n  [Broken section\r\nServer2=B|s|u||1\r\nServer3=\r\n[Setup]\r\nInterval=7\r\n", "A|s|u||1"},
    UnclosedCase{"BracketOnlyInAComment", "[ServerList]\nServer1=A|s|u||1\n[Broken ;a comment with ]\nServer2=B|s|u||1\nServer3=\n[Setup]\nInterval=7", "A|s|u||1"},
    UnclosedCase{"TwoOfThem", "[ServerList]\n[Broken\nServer1=A|s|u||1\n[\nServer2=B|s|u||1\nServer3=\n[Setup]\nInterval=7\n", "A|s|u||1"},
    UnclosedCase{"InsideAQuotedValue", "[ServerList]\nServer1=\"A\n[Broken\"\nServer2=B|s|u||1\nServer3=\n[Setup]\nInterval=7\n", "A\n[Broken"}),
    [](const auto& info) { return std::string(info.param.name); });
