#pragma once
#include "runtime/component/EntryPoints.h"
#include "runtime/component/HResult.h"
#include <QString>
#include <QUuid>

class QLibrary;

namespace nb {

class ClassFactory;

// A control library file as a host sees it: loaded on first use and kept
// loaded for the rest of the process (its instances may live anywhere in
// the widget tree), reached only through its four exported functions.
class ComponentLibrary {
public:
    // The loaded library at `path`, or nullptr when the file cannot be loaded
    // or lacks one of the four entry points (`error` says why).
    static ComponentLibrary* open(const QString& path, QString* error = nullptr);

    QString path() const { return m_path; }
    HResult DllRegisterServer() const { return m_register(); }
    HResult DllUnregisterServer() const { return m_unregister(); }
    HResult DllGetClassObject(const QUuid& classId, ClassFactory** factory) const;
    HResult DllCanUnloadNow() const { return m_canUnload(); }

private:
    ComponentLibrary() = default;
    QString m_path;
    QLibrary* m_library = nullptr;
    DllRegisterServerFn m_register = nullptr;
    DllUnregisterServerFn m_unregister = nullptr;
    DllGetClassObjectFn m_getClassObject = nullptr;
    DllCanUnloadNowFn m_canUnload = nullptr;
};

} // namespace nb
