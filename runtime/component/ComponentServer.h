#pragma once
#include "runtime/component/ComponentRegistry.h"
#include "runtime/component/HResult.h"
#include "runtime/component/ObjectCounter.h"
#include <QList>
#include <QString>
#include <QUuid>

namespace nb {

class ClassFactory;

// The library side of the four entry points: one object per control library
// that knows its classes and factories and answers DllRegisterServer,
// DllUnregisterServer, DllGetClassObject and DllCanUnloadNow for it.
class ComponentServer {
public:
    struct Class {
        ClassFactory* factory = nullptr; // lives as long as the library
        QString progId;
        QString name;
    };

    // `anchor` is the address of something file-local inside the library,
    // used to find the library's own file; not an exported entry point,
    // which another loaded library's same-named one can stand in for.
    ComponentServer(const void* anchor, const QUuid& typeLibId, const QString& version, QList<Class> classes,
                    ObjectCounter& counter);

    HResult registerServer() const;
    HResult unregisterServer() const;
    HResult getClassObject(const QUuid* classId, ClassFactory** factory) const;
    HResult canUnloadNow() const;

    // Absolute path of the file holding `anchor`; empty when unknown.
    static QString modulePath(const void* anchor);
    QString libraryPath() const;

private:
    const void* m_anchor;
    QUuid m_typeLibId;
    QString m_version;
    QList<Class> m_classes;
    ObjectCounter& m_counter;
};

} // namespace nb
