/*
 * Ties a control to its site and extender for as long as the host keeps this object, and deletes
 * the control at the end. The control's parent window may delete it earlier; the QPointer then
 * turns null, member access raises error 91 and name lookup returns Unknown. Saving records the
 * size in himetric units, independent of screen resolution, next to the control's own properties.
 */
#include "runtime/component/HostedControl.h"
#include "runtime/component/Control.h"
#include "runtime/values/Rounding.h"
#include "runtime/values/RuntimeError.h"
#include "runtime/values/Twips.h"

namespace nb {

namespace {

constexpr double HimetricPerInch = 2540.0;

int himetricToPixels(int himetric, double twipsPerPixel)
{
    const double twips = himetric * Twips::PerInch / HimetricPerInch;
    // With 1440 twips to the inch and 15 to the pixel, 2540 himetric are 1440 twips and so 96
    // pixels.
    return static_cast<int>(Rounding::roundHalfEven(twips / twipsPerPixel));
}

int pixelsToHimetric(int pixels, double twipsPerPixel)
{
    const double twips = pixels * twipsPerPixel;
    // At the same scale 100 pixels are 1500 twips and round to 2646 himetric, which converts back
    // to 100 pixels.
    return static_cast<int>(Rounding::roundHalfEven(twips * HimetricPerInch / Twips::PerInch));
}

} // namespace

HostedControl::HostedControl(Control* control, QUuid classId)
    : m_extender(control), m_control(control), m_classId(classId)
{
    if (control)
        control->setSite(&m_site);
}

HostedControl::~HostedControl()
{
    if (m_control) {
        // Detached first, so nothing the control reports while being destroyed reaches the host's
        // callbacks.
        m_control->setSite(nullptr);
        delete m_control.data();
    }
}

Control* HostedControl::control() const { return m_control.data(); }

QWidget* HostedControl::widget() const { return m_control.data(); }

namespace {

Control& alive(const QPointer<Control>& c)
{
    // Checks each access afresh, because an earlier event handler may have closed the form; the
    // reference is good only for the call at hand.
    if (!c)
        throw RuntimeError(91, QStringLiteral("Nimbrelle"), QStringLiteral("Object variable or With block variable not set"));
    return *c;
}

} // namespace

QVariant HostedControl::get(DispId id) { return alive(m_control).getProperty(id); }

void HostedControl::put(DispId id, const QVariant& value) { alive(m_control).putProperty(id, value); }

void HostedControl::putRef(DispId id, const QVariant& value) { alive(m_control).putPropertyRef(id, value); }

QVariant HostedControl::call(DispId id, QVariantList args) { return alive(m_control).callMethod(id, std::move(args)); }

DispId HostedControl::idOfName(const QString& name) const
{
    return m_control ? m_control->idOfName(name) : StandardDispId::Unknown;
}

PropertyBag HostedControl::save()
{
    PropertyBag bag;
    Control& c = alive(m_control);
    bag.set(QStringLiteral("_ExtentX"), QVariant::fromValue<qint32>(pixelsToHimetricX(c.width())));
    bag.set(QStringLiteral("_ExtentY"), QVariant::fromValue<qint32>(pixelsToHimetricY(c.height())));
    c.WriteProperties(bag);
    // Cleared only after WriteProperties returns: if it throws, the instance still counts as
    // unsaved.
    m_site.clearDirty();
    return bag;
}

int HostedControl::himetricToPixelsX(int himetric) { return himetricToPixels(himetric, Twips::perPixelX()); }
int HostedControl::himetricToPixelsY(int himetric) { return himetricToPixels(himetric, Twips::perPixelY()); }
int HostedControl::pixelsToHimetricX(int pixels) { return pixelsToHimetric(pixels, Twips::perPixelX()); }
int HostedControl::pixelsToHimetricY(int pixels) { return pixelsToHimetric(pixels, Twips::perPixelY()); }

} // namespace nb
