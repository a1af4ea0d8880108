#include "runtime/forms/ProgramFolder.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace nb {

QString ProgramFolder::path()
{
    return QCoreApplication::applicationDirPath();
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
