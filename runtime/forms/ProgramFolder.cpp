/*
 * Takes the program's folder from Qt, checks it against the kernel's link to the running
 * executable, and finds data files by trying a fixed order of folders.
 */
#include "runtime/forms/ProgramFolder.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <climits>
#include <unistd.h>

namespace nb {

QString ProgramFolder::path()
{
    return QCoreApplication::applicationDirPath();
}

bool ProgramFolder::pathIsExact()
{
    const QString folder = path();
    if (folder.isEmpty())
        return false;
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe);
    // A result that fills the buffer may be cut short, so it counts as a failed read. readlink
    // adds no terminator, hence the explicit length below.
    if (n <= 0 || n == ssize_t(sizeof exe))
        return QFileInfo(folder).isDir(); // no way to compare: trust what exists
    const QByteArray bytes(exe, n);
    // Compares raw bytes: /opt/nb/app gives /opt/nb. A name that lost bytes in decoding encodes
    // differently and fails here.
    return QFile::encodeName(folder) == bytes.left(bytes.lastIndexOf('/'));
}

QString ProgramFolder::dataFile(const QString& name)
{
    const QString beside = QDir(path()).filePath(name);
    if (QFileInfo::exists(beside))
        return beside;
    const QString relative = QDir(path() + QStringLiteral("/../share/nimbrelle")).filePath(name);
    if (QFileInfo::exists(relative))
        return QDir::cleanPath(relative);
#ifdef NB_INSTALL_DATADIR
    const QString installed = QDir(QStringLiteral(NB_INSTALL_DATADIR)).filePath(name);
    if (QFileInfo::exists(installed))
        return installed;
#endif
    return beside;
}

} // namespace nb
