/*
 * Passes member access through the virtual Invoke to the dispatch table, and passes ambient
 * queries, change notices and events to the host's site. The site is borrowed and may be null.
 */
#include "runtime/component/Control.h"
#include "runtime/component/ControlSite.h"
#include <QApplication>

namespace nb {

Control::Control(QWidget* parent) : QWidget(parent) {}

// Liveness tokens share this flag and keep it allocated after the control is gone.
Control::~Control() { *m_living = false; }

void Control::setSite(ControlSite* site) { m_site = site; }

QVariant Control::Invoke(DispId id, InvokeKind kind, QVariantList& args)
{
    return m_dispatch.invoke(id, kind, args);
}

QVariant Control::getProperty(DispId id)
{
    QVariantList args;
    return Invoke(id, InvokeKind::PropertyGet, args);
}

void Control::putProperty(DispId id, const QVariant& value)
{
    QVariantList args{value};
    Invoke(id, InvokeKind::PropertyPut, args);
}

void Control::putPropertyRef(DispId id, const QVariant& value)
{
    QVariantList args{value};
    Invoke(id, InvokeKind::PropertyPutRef, args);
}

QVariant Control::callMethod(DispId id, QVariantList args)
{
    // The method works on this call's own copy of the arguments; a caller that needs the values
    // written back must use Invoke.
    return Invoke(id, InvokeKind::Method, args);
}

QFont Control::ambientFont() const
{
    return m_site ? m_site->ambientFont() : QApplication::font();
}

bool Control::ambientUserMode() const
{
    return m_site ? m_site->ambientUserMode() : true;
}

void Control::PropertyChanged(const QString& name)
{
    if (m_site)
        m_site->propertyChanged(name);
}

bool Control::RaiseEvent(DispId id, const QString& name, QVariantList& args)
{
    // Taken before the host runs, because its handler may delete this control; after that only
    // this local may be read.
    const Liveness alive = liveness();
    if (m_site)
        m_site->raiseEvent(id, name, args);
    return alive.alive();
}

} // namespace nb
