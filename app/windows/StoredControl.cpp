/*
 * Creates a hosted control from a class ID and a property bag kept as a resource, then reads and
 * writes its members by name. create() parses the bag first, so a bad bag fails before a control
 * is made or a library registered.
 */
#include "app/windows/StoredControl.h"

#include "runtime/component/ComponentFactory.h"
#include "runtime/component/LibraryRegistration.h"
#include "runtime/component/PropertyBagText.h"
#include "runtime/values/RuntimeError.h"

#include <QFile>
#include <QUuid>
#include <QWidget>

// Kept outside any namespace because Q_INIT_RESOURCE declares an external function and does not
// work inside one. The static local makes it run once, however many bags are read.
static void initFormResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(nb_forms_tray);
        return true;
    }();
    (void)done;
}

namespace {
nb::PropertyBag readBag(const QString& resource)
{
    initFormResources();
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly))
        throw nb::RuntimeError(53, QStringLiteral("Nimbrelle"), QStringLiteral("File not found: ") + resource);
    const auto parsed = nb::PropertyBagText::parse(QString::fromUtf8(f.readAll()));
    if (!parsed.ok)
        throw nb::RuntimeError(nb::RuntimeError::TypeMismatch, QStringLiteral("Nimbrelle"),
                               QStringLiteral("%1, line %2: %3").arg(resource).arg(parsed.errorLine).arg(parsed.error));
    return parsed.bag;
}
} // namespace

StoredControl::StoredControl(std::unique_ptr<nb::HostedControl> hosted)
    : m_hosted(std::move(hosted))
{
}

std::unique_ptr<StoredControl> StoredControl::create(const QString& classId, const QString& library,
                                                     const QString& bagResource, QWidget* parent)
{
    const nb::PropertyBag bag = readBag(bagResource);
    const QUuid id(classId);
    std::unique_ptr<nb::HostedControl> hosted;
    try {
        hosted = nb::ComponentFactory::create(id, parent, &bag);
    } catch (const nb::RuntimeError& e) {
        // Only this error leads to registration and a second attempt; others go on to the caller
        // unchanged, as does a failure of the second attempt.
        if (e.Number != nb::ComponentFactory::CannotCreateObject)
            throw;
        nb::LibraryRegistration::registerBesideProgram({library});
        hosted = nb::ComponentFactory::create(id, parent, &bag);
    }
    // The constructor is private, so std::make_unique cannot be used here.
    return std::unique_ptr<StoredControl>(new StoredControl(std::move(hosted)));
}

QVariant StoredControl::get(const QString& member)
{
    // The name is looked up anew on every call; no member ID is kept.
    return m_hosted->get(m_hosted->idOfName(member));
}

void StoredControl::put(const QString& member, const QVariant& value)
{
    m_hosted->put(m_hosted->idOfName(member), value);
}
