// The library's four exported entry points.
#include "controls/panel/Glimmet.h"
#include "controls/panel/GlimmetIds.h"
#include "runtime/component/ClassFactory.h"
#include "runtime/component/ComponentServer.h"
#include "runtime/component/EntryPoints.h"

namespace {

// Finds this library's own file. An exported name would not do: another
// loaded library's entry point of the same name can stand in for it.
void libraryAnchor() {}

nb::ComponentServer& server()
{
    static nb::ControlFactory<Glimmet> factory(GlimmetIds::classId(), Glimmet::instances());
    static nb::ComponentServer s(reinterpret_cast<const void*>(&libraryAnchor), GlimmetIds::typeLibId(),
                                 QStringLiteral("%1.%2").arg(NB_VERSION_MAJOR).arg(NB_VERSION_MINOR),
                                 {{&factory, GlimmetIds::ProgId, QStringLiteral("Glimmet")}}, Glimmet::instances());
    return s;
}

} // namespace

NB_COMPONENT_EXPORT nb::HResult DllRegisterServer() { return server().registerServer(); }

NB_COMPONENT_EXPORT nb::HResult DllUnregisterServer() { return server().unregisterServer(); }

NB_COMPONENT_EXPORT nb::HResult DllGetClassObject(const QUuid* classId, nb::ClassFactory** factory)
{
    return server().getClassObject(classId, factory);
}

NB_COMPONENT_EXPORT nb::HResult DllCanUnloadNow() { return server().canUnloadNow(); }
