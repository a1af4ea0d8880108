#pragma once
#include "runtime/component/ControlSite.h"
#include "runtime/component/DispatchId.h"
#include "runtime/component/Extender.h"
#include "runtime/component/PropertyBag.h"
#include <QPointer>
#include <QVariant>
#include <QVariantList>

namespace nb {

class Control;

// A host's handle on one control instance made by ComponentFactory: the
// instance's site (ambient properties, change notices, events), its extender
// and its dispatch interface. The instance's widget belongs to the host's
// window; the handle deletes it when the handle goes first.
class HostedControl {
public:
    HostedControl(Control* control, QUuid classId);
    ~HostedControl();
    HostedControl(const HostedControl&) = delete;
    HostedControl& operator=(const HostedControl&) = delete;

    // nullptr once the host's window has destroyed the instance.
    Control* control() const;
    QWidget* widget() const;
    QUuid classId() const { return m_classId; }
    ControlSite& site() { return m_site; }
    Extender& extender() { return m_extender; }

    QVariant get(DispId id);
    void put(DispId id, const QVariant& value);
    void putRef(DispId id, const QVariant& value);
    QVariant call(DispId id, QVariantList args = {});
    // The number of a member by name (without regard to case).
    DispId idOfName(const QString& name) const;

    // The instance's stored state: the extent ("_extentx", "_extenty" in
    // HIMETRIC) followed by what the control writes. Clears the dirty flag.
    PropertyBag save();

    // HIMETRIC (1/100 mm) to and from pixels on the screen.
    static int himetricToPixelsX(int himetric);
    static int himetricToPixelsY(int himetric);
    static int pixelsToHimetricX(int pixels);
    static int pixelsToHimetricY(int pixels);

private:
    ControlSite m_site;
    Extender m_extender;
    QPointer<Control> m_control;
    QUuid m_classId;
};

} // namespace nb
