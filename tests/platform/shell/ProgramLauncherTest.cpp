/*
 * Starts a small shell script through ProgramLauncher and learns from the file the script leaves
 * behind that it ran and how many arguments it got. The start is detached, so the tests poll for
 * that file.
 */
#include "platform/shell/ProgramLauncher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using nb::shell::ProgramLauncher;

namespace {
// A script that records its arguments beside itself.
QString writeRecorder(const QString& folder, const QString& name)
{
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // Writes the argument count and then each argument, each followed by a bar: none gives "0|",
    // one argument a gives "1|a|".
    f.write("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"$(dirname \"$0\")/ran.txt\"\n");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QString waitForFile(const QString& path)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray b = f.readAll();
            // The shell creates the file before printf fills it, so an empty file means waiting
            // on.
            if (!b.isEmpty())
                return QString::fromUtf8(b);
        }
        QThread::msleep(10);
    }
    return {};
}
} // namespace

TEST(ProgramLauncher, StartsPathWithBlanksAndNoArguments)
{
    QTemporaryDir dir;
    // A shell given this path unquoted would split it at the blanks and semicolon and run $(x).
    const QString prog = writeRecorder(dir.filePath(QStringLiteral("My Mail; $(x)")), QStringLiteral("mail prog"));
    ASSERT_TRUE(ProgramLauncher::startDetached(prog));
    EXPECT_EQ(waitForFile(dir.filePath(QStringLiteral("My Mail; $(x)/ran.txt"))), "0|");
}

TEST(ProgramLauncher, EmptyOrMissingFails)
{
    EXPECT_FALSE(ProgramLauncher::startDetached(QString()));
    QTemporaryDir dir;
    EXPECT_FALSE(ProgramLauncher::startDetached(dir.filePath(QStringLiteral("nothing"))));
}
