/*
 * Checks how a list of server names gets from bytes to entries, from disk to entries, and into the
 * form's combo box. The parsing and reading tests compare plain string lists and need no form. The
 * reload test uses the fixture, because it is about the box's signals and the stored setting.
 */
#include "ClockSyncFixture.h"

#include "app/clocksync/TimeServerFile.h"
#include "app/settings/ProgramSettings.h"

#include <QComboBox>
#include "tests/support/NotARegularFile.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

struct ListCase
{
    const char* name;
    QByteArray file;
    QStringList entries;
};

class TimeServerListTest : public ::testing::TestWithParam<ListCase>
{
};

TEST_P(TimeServerListTest, LinesBecomeEntries)
{
    EXPECT_EQ(TimeServerFile::parse(GetParam().file), GetParam().entries);
}

// Blanks are trimmed after empty lines are dropped, so a line of spaces still gives one empty
// entry. Trimming takes spaces and leaves tabs. CR, LF and CRLF all end a line, and order and
// duplicates are kept. A byte E9 followed by a full stop is not valid UTF-8, so that file is read
// as Windows-1252.
INSTANTIATE_TEST_SUITE_P(
    Files, TimeServerListTest,
    ::testing::Values(
        ListCase{"spaces_then_empty_line", "  time.example.org  \r\n\r\n", {"time.example.org"}},
        ListCase{"line_of_spaces", "   \r\n", {""}},
        ListCase{"tabs_stay", "\thost\t \r\n", {"\thost\t"}},
        ListCase{"cr_alone", "a\rb\r\nc", {"a", "b", "c"}},
        ListCase{"lf_alone", "a\nb\n\nc\n", {"a", "b", "c"}},
        ListCase{"last_line_without_end", "a\r\nb", {"a", "b"}},
        ListCase{"empty_file", "", {}},
        ListCase{"only_line_ends", "\r\n\r\n\n", {}},
        ListCase{"utf8_with_mark", "\xEF\xBB\xBFz\xC3\xA9it.example\r\n", {QString::fromUtf8("z\xC3\xA9it.example")}},
        ListCase{"windows_1252", "caf\xE9.example\r\n", {QString::fromUtf8("caf\xC3\xA9.example")}},
        ListCase{"file_order", "b\r\na\r\nb\r\n", {"b", "a", "b"}}),
    [](const ::testing::TestParamInfo<ListCase>& i) { return std::string(i.param.name); });

TEST(TimeServerFile, AMissingFileGivesNoEntries)
{
    EXPECT_TRUE(TimeServerFile::read(QStringLiteral("/nonexistent/TimeServers.txt")).isEmpty());
}

// A FIFO as TimeServers.txt made start-up wait for ever in opening it.
// Anything but a regular file is refused at once and gives no entries.
TEST(TimeServerFile, AFileThatIsNotRegularGivesNoEntriesAndIsNotWaitedOn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(TimeServerFile::FileName);
    for (const nbtest::NotARegularFile& kind : nbtest::notRegularFiles()) {
        SCOPED_TRACE(kind.name);
        // The previous round left either a file or a directory at this path; whichever of the two
        // calls fits clears it.
        QFile::remove(path);
        QDir().rmdir(path);
        ASSERT_TRUE(kind.make(path));
        // A filler entry, so that the empty list below has to come from read().
        QStringList entries{"unset"};
        EXPECT_TRUE(nbtest::returnsWithoutWaiting([&] { entries = TimeServerFile::read(path); }, {path}));
        EXPECT_TRUE(entries.isEmpty());
    }
}

TEST(TimeServerFile, ReadsAFile)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(TimeServerFile::FileName));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(" one \r\n\r\ntwo");
    f.close();
    EXPECT_EQ(TimeServerFile::read(f.fileName()), (QStringList{"one", "two"}));
}

// The file is outside input: a huge one is read only as far as a list of
// host names goes, a line cut off there is no entry, and a line far longer
// than a host name is none either.
TEST(TimeServerFile, ReadsOnlyASaneSizeOfTheFile)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(TimeServerFile::FileName));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The line of 300 letters must vanish without disturbing its neighbours, which is why
    // second.example is expected at index 1.
    f.write("first.example\r\n" + QByteArray(300, 'h') + "\r\nsecond.example\r\n");
    for (int i = 0; i < 400000; ++i)
        f.write("host" + QByteArray::number(i) + ".example\r\n");
    f.write(QByteArray(20 * 1024 * 1024, 'x'));
    f.close();
    const QStringList entries = TimeServerFile::read(f.fileName());
    ASSERT_GE(entries.size(), 3);
    EXPECT_EQ(entries[0], "first.example");
    EXPECT_EQ(entries[1], "second.example");
    EXPECT_EQ(entries[2], "host0.example");
    // The host lines take about 7.9 MB, so a count below 400000 shows that reading stopped among
    // them, before the long run of x.
    EXPECT_LT(entries.size(), 400000);
    for (const QString& e : entries)
        EXPECT_TRUE(e.endsWith(".example")) << "a cut or junk entry: " << e.left(40).toStdString();
}

TEST_F(ClockSyncFixture, ReloadingTheListStoresNothing)
{
    // Adding an item can change the current entry of a combo box; with signals blocked, that
    // stores nothing.
    form->timeServerBox->blockSignals(true);
    form->timeServerBox->addItem(QStringLiteral("old.example"));
    form->timeServerBox->blockSignals(false);
    useInternet(QStringLiteral("chosen.example"));
    ASSERT_EQ(ProgramSettings::ReadSetting(QStringLiteral("Setup"), QStringLiteral("TimeServerInternet"), QString()),
              QStringLiteral("chosen.example"));
    // The box now shows something other than the stored name, so a reload that saved the box's
    // text would be noticed.
    form->timeServerBox->blockSignals(true);
    form->timeServerBox->setEditText(QStringLiteral("other"));
    form->timeServerBox->blockSignals(false);
    form->LoadTimeServers();
    EXPECT_EQ(ProgramSettings::ReadSetting(QStringLiteral("Setup"), QStringLiteral("TimeServerInternet"), QString()),
              QStringLiteral("chosen.example"));
    // The reload replaces the old entries instead of adding to them.
    EXPECT_EQ(form->timeServerBox->findText(QStringLiteral("old.example")), -1);
}

} // namespace
