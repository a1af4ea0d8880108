#pragma once
#include "runtime/component/HResult.h"
#include <QString>
#include <QStringList>

namespace nb {

// Registering control library files, by loading them and calling their
// DllRegisterServer / DllUnregisterServer.
class LibraryRegistration {
public:
    // "glimmet" -> "libglimmet.so".
    static QString libraryFileName(const QString& baseName);

    static HResult registerLibrary(const QString& path);
    static HResult unregisterLibrary(const QString& path);

    // Whether some class in the registry names this library file.
    static bool isRegistered(const QString& path);

    // The program's start: registers each named library lying in `folder`
    // that is not registered yet. Returns how many of them are registered
    // afterwards; missing files are skipped.
    static int registerBeside(const QString& folder, const QStringList& baseNames);
    // The same beside the running program (and in its installed library
    // folder, ../lib/nimbrelle).
    static int registerBesideProgram(const QStringList& baseNames);
};

} // namespace nb
