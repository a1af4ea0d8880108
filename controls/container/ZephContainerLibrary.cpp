// The library's four entry points.
#include "controls/container/ZephContainer.h"
#include "controls/container/ZephContainerIds.h"
#include "runtime/component/ClassFactory.h"
#include "runtime/component/ComponentServer.h"
#include "runtime/component/EntryPoints.h"

namespace {

// Finds this library's own file. An exported name would not do: another
// loaded library's entry point of the same name can stand in for it.
void libraryAnchor() {}

// Declared ahead because the exported functions call it, while its body comes after them and needs
// the address of one of them.
const nb::ComponentServer& server();

nb::ClassFactory* factory()
{
    // Built on the first call and kept until exit. The caller gets a pointer to this static object
    // and must not delete it.
    static nb::ControlFactory<zephContainers::ZephContainer> f(QUuid(zephContainers::ClassId),
                                                               zephContainers::ZephContainer::counter());
    return &f;
}

} // namespace

NB_COMPONENT_EXPORT nb::HResult DllRegisterServer()
{
    return server().registerServer();
}

NB_COMPONENT_EXPORT nb::HResult DllUnregisterServer()
{
    return server().unregisterServer();
}

NB_COMPONENT_EXPORT nb::HResult DllGetClassObject(const QUuid* classId, nb::ClassFactory** classFactory)
{
    return server().getClassObject(classId, classFactory);
}

NB_COMPONENT_EXPORT nb::HResult DllCanUnloadNow()
{
    return server().canUnloadNow();
}

namespace {

const nb::ComponentServer& server()
{
    static const nb::ComponentServer s(reinterpret_cast<const void*>(&libraryAnchor),
                                       QUuid(zephContainers::TypeLibId), QStringLiteral("1.0"),
                                       {nb::ComponentServer::Class{factory(), zephContainers::ProgId,
                                                                   QStringLiteral("ZephContainer")}},
                                       zephContainers::ZephContainer::counter());
    return s;
}

} // namespace
