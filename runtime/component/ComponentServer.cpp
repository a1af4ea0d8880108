/*
 * Answers a control library's registration, class lookup and unload queries from one fixed list of
 * classes. The anchor address becomes the library's file path through the dynamic loader;
 * registration and removal both use that path, so removal matches the entries that registration
 * wrote. Lookup hands out the listed factories as borrowed pointers, and the unload answer comes
 * from the shared counter, which must outlive this object.
 */
#include "runtime/component/ComponentServer.h"
#include "runtime/component/ClassFactory.h"
#include <QFileInfo>
#include <dlfcn.h>

namespace nb {

ComponentServer::ComponentServer(const void* anchor, const QUuid& typeLibId, const QString& version,
                                 QList<Class> classes, ObjectCounter& counter)
    : m_anchor(anchor), m_typeLibId(typeLibId), m_version(version), m_classes(std::move(classes)), m_counter(counter)
{
}

QString ComponentServer::modulePath(const void* anchor)
{
    Dl_info info{};
    // dladdr returns 0 when no loaded object contains the address. The empty path makes both
    // registration calls return SelfRegClass.
    if (!anchor || dladdr(anchor, &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

QString ComponentServer::libraryPath() const { return modulePath(m_anchor); }

HResult ComponentServer::registerServer() const
{
    const QString path = libraryPath();
    if (path.isEmpty())
        return HResults::SelfRegClass;
    for (const Class& c : m_classes) {
        ComponentRegistry::ClassEntry e;
        e.classId = c.factory->classId();
        e.progId = c.progId;
        e.name = c.name;
        e.libraryPath = path;
        e.typeLibId = m_typeLibId;
        e.version = m_version;
        // The first failure ends the loop; classes registered before it stay in the registry.
        if (!ComponentRegistry::registerClass(e))
            return HResults::SelfRegClass;
    }
    return HResults::Ok;
}

HResult ComponentServer::unregisterServer() const
{
    const QString path = libraryPath();
    if (path.isEmpty())
        return HResults::SelfRegClass;
    for (const Class& c : m_classes) {
        if (!ComponentRegistry::unregisterClass(c.factory->classId(), path))
            return HResults::SelfRegClass;
    }
    return HResults::Ok;
}

HResult ComponentServer::getClassObject(const QUuid* classId, ClassFactory** factory) const
{
    if (!factory)
        return HResults::InvalidArg;
    *factory = nullptr;
    // The output is already null here, so this error and ClassNotAvailable leave no stale factory
    // with the caller.
    if (!classId)
        return HResults::InvalidArg;
    for (const Class& c : m_classes) {
        if (c.factory->classId() == *classId) {
            *factory = c.factory;
            return HResults::Ok;
        }
    }
    return HResults::ClassNotAvailable;
}

HResult ComponentServer::canUnloadNow() const
{
    // False is 1, which succeeded() also accepts, so a caller must compare with Ok before
    // unloading.
    return m_counter.canUnload() ? HResults::Ok : HResults::False;
}

} // namespace nb
