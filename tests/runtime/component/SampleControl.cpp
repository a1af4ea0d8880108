/*
 * Implements the sample control and the entry points through which its library is registered,
 * asked for a factory and unloaded. The entry points all go to one ComponentServer, which shares
 * an instance counter with the factory and the controls. A control's value is filled by
 * InitProperties or ReadProperties, and can then change through the property or through Bump.
 */
#include "SampleControl.h"
#include "runtime/component/ClassFactory.h"
#include "runtime/component/ComponentServer.h"
#include "runtime/component/DispatchValue.h"
#include "runtime/component/EntryPoints.h"
#include "runtime/component/PropertyBag.h"

// The m_alive guard ties the control to the library's counter for as long as it lives.
SampleControl::SampleControl(QWidget* parent) : nb::Control(parent), m_alive(instances())
{
    resize(100, 50);
    members().addProperty(
        ValueId, QStringLiteral("Value"), [this] { return nb::DispatchValue::fromInt16(m_value); },
        [this](const QVariant& v) {
            // A value that does not convert throws here, so m_value stays as it was and no change
            // is announced.
            m_value = nb::DispatchValue::toInt16(v);
            PropertyChanged(QStringLiteral("Value"));
        });
    members().addMethod(BumpId, QStringLiteral("Bump"), [this](QVariantList&) {
        QVariantList args{QVariant::fromValue<qint16>(m_value)};
        // When RaiseEvent returns false the value is left alone.
        if (!RaiseEvent(ChangedEvent, QStringLiteral("Changed"), args))
            return QVariant();
        // value(0) gives an invalid QVariant if the handler emptied the list, where args[0] would
        // read out of range.
        m_value = nb::DispatchValue::toInt16(args.value(0));
        return QVariant();
    });
}

nb::ObjectCounter& SampleControl::instances()
{
    static nb::ObjectCounter counter;
    return counter;
}

void SampleControl::InitProperties()
{
    initialised = true;
    // Differs from the 0 that ReadProperties falls back to, so a test can tell which of the two
    // ran.
    m_value = 7;
}

void SampleControl::ReadProperties(const nb::PropertyBag& bag)
{
    read = true;
    m_value = bag.readInt16(QStringLiteral("Value"), 0);
}

void SampleControl::WriteProperties(nb::PropertyBag& bag)
{
    // The default must match the one in ReadProperties: a value of 0 is not stored and is read
    // back as 0.
    bag.writeInt16(QStringLiteral("Value"), m_value, 0);
}

// Declared ahead of its definition because server() needs its address.
NB_COMPONENT_EXPORT nb::HResult DllRegisterServer();

namespace {

nb::ComponentServer& server()
{
    // Built before the server that is given its address, and as a static destroyed after it.
    static nb::ControlFactory<SampleControl> factory(QUuid(QStringLiteral("{5e0c2a4e-9d1b-4c57-8a43-2f6f0e3b9a11}")),
                                                     SampleControl::instances());
    static nb::ComponentServer s(reinterpret_cast<const void*>(&DllRegisterServer),
                                 QUuid(QStringLiteral("{5e0c2a4e-9d1b-4c57-8a43-2f6f0e3b9a12}")), QStringLiteral("1.0"),
                                 {{&factory, QStringLiteral("SampleLib.SampleControl"), QStringLiteral("SampleControl")}},
                                 SampleControl::instances());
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
