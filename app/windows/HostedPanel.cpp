/*
 * Wraps a panel control created from a property bag in the resources, with a plain QFrame standing
 * in when the bag cannot be read or the control cannot be made. The constructor settles which of
 * the two is used, and callers get a widget either way. The later calls go to the hosted control
 * if there is one and otherwise to the widget.
 */
#include "app/windows/HostedPanel.h"

#include "runtime/component/ComponentFactory.h"
#include "runtime/component/HostedControl.h"
#include "runtime/component/LibraryRegistration.h"
#include "runtime/component/PropertyBagText.h"
#include "runtime/values/RuntimeError.h"

#include <QFile>
#include <QFrame>

static void initSettingsForms()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, hence a function outside the anonymous
    // one. The static local makes the registration run once, on first use.
    static const bool done = [] {
        Q_INIT_RESOURCE(nb_forms_settings);
        return true;
    }();
    (void)done;
}

namespace {

std::optional<nb::PropertyBag> readBag(const QString& resource)
{
    initSettingsForms();
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    auto parsed = nb::PropertyBagText::parse(QString::fromUtf8(f.readAll()));
    if (!parsed.ok)
        return std::nullopt;
    return std::move(parsed.bag);
}

std::unique_ptr<nb::HostedControl> createPanel(QWidget* parent, const nb::PropertyBag& bag)
{
    try {
        return nb::ComponentFactory::create(HostedPanel::ProgId, parent, &bag);
    } catch (const nb::RuntimeError& e) {
        // Only this error leads to registering the library and one second attempt; a different
        // RuntimeError gives up at once.
        if (e.Number != nb::ComponentFactory::CannotCreateObject)
            return nullptr;
    }
    // Not registered yet: the library beside the program registers itself.
    try {
        nb::LibraryRegistration::registerBesideProgram({HostedPanel::Library});
        return nb::ComponentFactory::create(HostedPanel::ProgId, parent, &bag);
    } catch (const nb::RuntimeError&) {
        return nullptr;
    }
}

} // namespace

HostedPanel::HostedPanel(QWidget* parent, const QString& name, const QString& bagResource)
{
    if (const auto bag = readBag(bagResource)) {
        m_hosted = createPanel(parent, *bag);
        if (m_hosted)
            m_widget = m_hosted->widget();
    }
    if (!m_widget) {
        // Covers a control that was created but has no widget: it is released so that later calls
        // act on the frame.
        m_hosted.reset();
        auto* frame = new QFrame(parent);
        frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
        frame->setAutoFillBackground(true);
        m_widget = frame;
    }
    m_widget->setObjectName(name);
}

HostedPanel::~HostedPanel() = default;

void HostedPanel::ZOrder(int position)
{
    if (m_hosted) {
        m_hosted->extender().ZOrder(position);
        return;
    }
    if (!m_widget)
        return;
    if (position == 0)
        m_widget->raise();
    else
        m_widget->lower();
}

void HostedPanel::setEnabled(bool on)
{
    if (m_hosted && m_hosted->control()) {
        // The state is set through the control's own Enabled property, and isEnabled reads it back
        // from there.
        m_hosted->put(m_hosted->idOfName(QStringLiteral("Enabled")), on);
        return;
    }
    if (m_widget)
        m_widget->setEnabled(on);
}

bool HostedPanel::isEnabled() const
{
    if (m_hosted && m_hosted->control())
        return m_hosted->get(m_hosted->idOfName(QStringLiteral("Enabled"))).toBool();
    return m_widget && m_widget->isEnabled();
}
