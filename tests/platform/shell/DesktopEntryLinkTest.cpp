/*
 * Checks that an entry built by DesktopEntryLink reads back as the values put in. A small parser
 * turns the Exec line of the generated text into arguments again, so the quoting is judged by its
 * effect and not by its spelling. The remaining tests read a saved file through QSettings, try
 * saves that must be refused and put a line break into a value.
 */
#include "platform/shell/DesktopEntryLink.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using nb::shell::DesktopEntryLink;

namespace {

// Reads Exec the way a desktop would: unescape the string value, then split
// into arguments by the Exec quoting rules.
QStringList execArguments(const QString& entryText)
{
    // If the text holds several Exec lines, the last one counts.
    QString exec;
    for (const QString& line : entryText.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Exec=")))
            exec = line.mid(5);
    }
    // This pass has to come first, because the quoting rules apply to its result: four backslashes
    // in the file become two here and a single one in the quoted branch below.
    QString value;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size()) {
            const QChar n = exec[++i];
            // An escape other than \s and \n yields the escaped character itself, which is how a
            // doubled backslash becomes one.
            value += n == QLatin1Char('s') ? QChar(' ') : n == QLatin1Char('n') ? QChar('\n') : n;
        } else {
            value += exec[i];
        }
    }
    QStringList args;
    QString cur;
    // any remembers that a quote was opened, so an empty argument written as "" is kept although
    // cur is empty.
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < value.size())
                cur += value[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else if (c == QLatin1Char('%') && i + 1 < value.size() && value[i + 1] == QLatin1Char('%'))
                cur += value[++i];
            else
                cur += c;
        } else if (c == QLatin1Char('"')) {
            quoted = any = true;
        } else if (c == QLatin1Char(' ')) {
            // Several blanks in a row end one argument and add no empty ones.
            if (any || !cur.isEmpty())
                args << cur;
            cur.clear();
            any = false;
        } else if (c == QLatin1Char('%') && i + 1 < value.size() && value[i + 1] == QLatin1Char('%')) {
            // A doubled percent sign stands for one; a single one is passed on as it is.
            cur += c;
            ++i;
        } else {
            cur += c;
        }
    }
    // The last argument has no blank after it, so it is added here.
    if (any || !cur.isEmpty())
        args << cur;
    return args;
}

} // namespace

class ExecQuoting : public ::testing::TestWithParam<const char*> {};

TEST_P(ExecQuoting, ProgramPathSurvivesUnchanged)
{
    const QString path = QString::fromUtf8(GetParam());
    DesktopEntryLink link;
    link.setPath(path);
    // The list must have exactly one element. Without quotes, "/home/a b/My Programs/nimbrelle"
    // would come back as three.
    EXPECT_EQ(execArguments(link.text()), QStringList{path});
}

INSTANTIATE_TEST_SUITE_P(Paths, ExecQuoting,
                         ::testing::Values("/opt/nimbrelle/nimbrelle", "/home/a b/My Programs/nimbrelle",
                                           "/tmp/$(touch x)/`id`/prog", "/tmp/100%/prog", "/tmp/back\\slash/\"q\"",
                                           "/tmp/semi;colon&amp/prog", "/tmp/ünïcode/prog"));

TEST(DesktopEntryLink, SavesAllFieldsAsDesktopEntry)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Nimbrelle.desktop"));
    DesktopEntryLink link;
    link.setName(QStringLiteral("Nimbrelle"));
    link.setPath(QStringLiteral("/opt/nb/nimbrelle"));
    link.setWorkingDirectory(QStringLiteral("/opt/nb"));
    link.setDescription(QStringLiteral("Brodmere Tool Pro - Daemon"));
    link.setIconLocation(QStringLiteral("/opt/nb/nimbrelle"), 0);
    link.setShowCmd(7);
    ASSERT_TRUE(link.save(file));

    QSettings entry(file, QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    EXPECT_EQ(entry.value("Type").toString(), "Application");
    EXPECT_EQ(entry.value("Name").toString(), "Nimbrelle");
    EXPECT_EQ(entry.value("Path").toString(), "/opt/nb");
    EXPECT_EQ(entry.value("Comment").toString(), "Brodmere Tool Pro - Daemon");
    EXPECT_EQ(entry.value("Icon").toString(), "/opt/nb/nimbrelle");
    EXPECT_EQ(entry.value("X-Nimbrelle-ShowCommand").toString(), "7");
}

TEST(DesktopEntryLink, EmptyTargetOrFileNameWritesNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.desktop"));
    DesktopEntryLink noTarget;
    EXPECT_FALSE(noTarget.save(file));
    EXPECT_FALSE(QFile::exists(file));
    DesktopEntryLink noFile;
    noFile.setPath(QStringLiteral("/bin/true"));
    // The target is set here, so the empty file name alone has to make the save fail.
    EXPECT_FALSE(noFile.save(QString()));
}

TEST(DesktopEntryLink, NewlineInValueCannotAddKeys)
{
    DesktopEntryLink link;
    link.setPath(QStringLiteral("/bin/true"));
    // Written raw, this line break would start a second line beginning with Exec=, and the count
    // below would be 2.
    link.setDescription(QStringLiteral("line\nExec=/bin/evil"));
    const QStringList lines = link.text().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^Exec="))).size(), 1);
}
