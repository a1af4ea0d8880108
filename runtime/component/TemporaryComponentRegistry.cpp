/*
 * Redirects ComponentRegistry to a file in a temporary folder and undoes it on destruction. The
 * previous override is read in the initialiser list, before setLocation() replaces it, and is put
 * back in the destructor's body, before QTemporaryDir removes the folder.
 */
#include "runtime/component/TemporaryComponentRegistry.h"
#include "runtime/component/ComponentRegistry.h"
#include "runtime/component/LibraryRegistration.h"
#include <QDir>
#include <QFileInfo>

namespace nb {

TemporaryComponentRegistry::TemporaryComponentRegistry() : m_previous(ComponentRegistry::locationOverride())
{
    ComponentRegistry::setLocation(file());
}

TemporaryComponentRegistry::~TemporaryComponentRegistry()
{
    ComponentRegistry::setLocation(m_previous);
}

QString TemporaryComponentRegistry::file() const
{
    return m_dir.filePath(QStringLiteral("Components.conf"));
}

bool TemporaryComponentRegistry::registerLibraries(const QString& folder, const QStringList& baseNames)
{
    bool ok = true;
    for (const QString& name : baseNames) {
        const QString path = QDir(folder).filePath(LibraryRegistration::libraryFileName(name));
        // A failure is noted but the loop goes on, so the remaining libraries are still tried.
        if (!QFileInfo::exists(path) || !HResults::succeeded(LibraryRegistration::registerLibrary(path)))
            ok = false;
    }
    return ok;
}

} // namespace nb
