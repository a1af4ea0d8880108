#include "runtime/component/ComponentLibrary.h"
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <memory>

namespace nb {

namespace {

// Loaded libraries stay loaded: their instances' widgets and code may be
// anywhere in the widget tree until the process ends.
// Never destroyed, so nothing of it runs after the libraries' own statics
// have gone at exit.
QHash<QString, ComponentLibrary*>& loaded()
{
    static auto* libs = new QHash<QString, ComponentLibrary*>;
    return *libs;
}

} // namespace

ComponentLibrary* ComponentLibrary::open(const QString& path, QString* error)
{
    const QFileInfo fi(path);
    QString key = fi.canonicalFilePath();
    if (key.isEmpty()) {
        if (error)
            *error = QStringLiteral("no such library: ") + path;
        return nullptr;
    }
    if (auto* lib = loaded().value(key))
        return lib;
    auto* qlib = new QLibrary(key);
    if (!qlib->load()) {
        if (error)
            *error = qlib->errorString();
        delete qlib;
        return nullptr;
    }
    std::unique_ptr<ComponentLibrary> lib(new ComponentLibrary);
    lib->m_path = key;
    lib->m_register = reinterpret_cast<DllRegisterServerFn>(qlib->resolve("DllRegisterServer"));
    lib->m_unregister = reinterpret_cast<DllUnregisterServerFn>(qlib->resolve("DllUnregisterServer"));
    lib->m_getClassObject = reinterpret_cast<DllGetClassObjectFn>(qlib->resolve("DllGetClassObject"));
    lib->m_canUnload = reinterpret_cast<DllCanUnloadNowFn>(qlib->resolve("DllCanUnloadNow"));
    if (!lib->m_register || !lib->m_unregister || !lib->m_getClassObject || !lib->m_canUnload) {
        if (error)
            *error = QStringLiteral("not a control library (entry points missing): ") + key;
        // Deleting the QLibrary object leaves the file mapped: unloading code
        // whose static initialisers have run is not worth the risk.
        delete qlib;
        return nullptr;
    }
    lib->m_library = qlib;
    ComponentLibrary* raw = lib.release();
    loaded().insert(key, raw);
    return raw;
}

HResult ComponentLibrary::DllGetClassObject(const QUuid& classId, ClassFactory** factory) const
{
    return m_getClassObject(&classId, factory);
}

} // namespace nb
