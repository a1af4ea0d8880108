/*
 * Registers control libraries by loading each file and calling its own entry point, and finds the
 * ones a program brings along. registerBesideProgram() works out the folders, registerBeside()
 * turns base names into paths there, and registerLibrary() does the work for each path that
 * isRegistered() does not find. No state is kept here: what is registered is asked of
 * ComponentRegistry.
 */
#include "runtime/component/LibraryRegistration.h"
#include "runtime/component/ComponentLibrary.h"
#include "runtime/component/ComponentRegistry.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace nb {

QString LibraryRegistration::libraryFileName(const QString& baseName)
{
    return QStringLiteral("lib") + baseName + QStringLiteral(".so");
}

HResult LibraryRegistration::registerLibrary(const QString& path)
{
    ComponentLibrary* lib = ComponentLibrary::open(path);
    return lib ? lib->DllRegisterServer() : HResults::Fail;
}

HResult LibraryRegistration::unregisterLibrary(const QString& path)
{
    ComponentLibrary* lib = ComponentLibrary::open(path);
    return lib ? lib->DllUnregisterServer() : HResults::Fail;
}

bool LibraryRegistration::isRegistered(const QString& path)
{
    return !ComponentRegistry::classesOf(path).isEmpty();
}

int LibraryRegistration::registerBeside(const QString& folder, const QStringList& baseNames)
{
    int registered = 0;
    for (const QString& name : baseNames) {
        const QString path = QDir(folder).filePath(libraryFileName(name));
        if (!QFileInfo::exists(path))
            continue;
        // The registry is asked first, so a library it already names counts without being
        // registered again; one whose registration fails is left out of the count and the loop
        // goes on.
        if (isRegistered(path) || HResults::succeeded(registerLibrary(path)))
            ++registered;
    }
    return registered;
}

int LibraryRegistration::registerBesideProgram(const QStringList& baseNames)
{
    // In a build tree the libraries lie beside the program; installed, in
    // the program's library folder (where its run path points).
    const QString dir = QCoreApplication::applicationDirPath();
    int registered = registerBeside(dir, baseNames);
    const QString installed = QDir(dir).filePath(QStringLiteral("../lib/nimbrelle"));
    if (QFileInfo(installed).isDir())
        registered += registerBeside(installed, baseNames);
    return registered;
}

} // namespace nb
