/*
 * Checks the program's own folder and the search for data files: beside the executable first, then
 * in ../share/nimbrelle, and the path beside the program when neither holds the file.
 */
#include "runtime/forms/ProgramFolder.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

using nb::ProgramFolder;

namespace {
QString uniqueName()
{
    return QStringLiteral("nb-test-%1.txt").arg(QUuid::createUuid().toString(QUuid::Id128));
}
bool touch(const QString& path)
{
    // The shared folder may not exist yet, and opening a file does not create its parents.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}
} // namespace

TEST(ProgramFolder, IsTheExecutablesFolder)
{
    EXPECT_EQ(ProgramFolder::path(), QCoreApplication::applicationDirPath());
    EXPECT_FALSE(ProgramFolder::path().endsWith(u'/'));
}

TEST(ProgramFolder, DataFileBesideTheProgramComesFirst)
{
    // The test writes into real folders, so a fresh name keeps it clear of existing files and
    // parallel runs.
    const QString name = uniqueName();
    const QString beside = QDir(ProgramFolder::path()).filePath(name);
    const QString shared = QDir::cleanPath(ProgramFolder::path() + "/../share/nimbrelle/" + name);
    // Missing everywhere: the path beside the program, which does not exist.
    EXPECT_EQ(ProgramFolder::dataFile(name), beside);

    // The shared file is made first and alone to show the fallback; the one beside the program
    // then wins while both exist.
    ASSERT_TRUE(touch(shared));
    EXPECT_EQ(ProgramFolder::dataFile(name), shared);
    ASSERT_TRUE(touch(beside));
    EXPECT_EQ(ProgramFolder::dataFile(name), beside);
    QFile::remove(beside);
    QFile::remove(shared);
}
