/*
 * Turns a class ID or ProgID into a live control. The ProgID overload resolves the name, the
 * shorter class ID overload picks the ambient font, and both end in the overload taking Options,
 * which goes from registry entry to library to class factory to instance. A step that yields
 * nothing throws through cannotCreate, so the caller gets a hosted control or an exception, not a
 * null pointer.
 */
#include "runtime/component/ComponentFactory.h"
#include "runtime/component/ClassFactory.h"
#include "runtime/component/ComponentLibrary.h"
#include "runtime/component/ComponentRegistry.h"
#include "runtime/component/Control.h"
#include "runtime/values/RuntimeError.h"
#include <QApplication>
#include <limits>

namespace nb {

namespace {

[[noreturn]] void cannotCreate(const QString& why)
{
    throw RuntimeError(ComponentFactory::CannotCreateObject, QStringLiteral("Nimbrelle"),
                       QStringLiteral("ActiveX component can't create object: ") + why);
}

// The stored extent, when it is there and sane.
int extentPixels(const PropertyBag& bag, const QString& name, bool horizontal, int current)
{
    const auto v = bag.value(name);
    if (!v)
        return current;
    int32_t himetric = 0;
    // A stored extent that cannot be read leaves the current size in place instead of failing the
    // whole creation.
    try {
        himetric = bag.readInt32(name, 0);
    } catch (const RuntimeError&) {
        return current;
    }
    // Himetric units are hundredths of a millimetre, so the upper limit is 10 metres. 2540, one
    // inch, is converted; -1 or 1000001 falls back to the current size.
    if (himetric < 0 || himetric > 1000000)
        return current;
    return horizontal ? HostedControl::himetricToPixelsX(himetric) : HostedControl::himetricToPixelsY(himetric);
}

} // namespace

std::unique_ptr<HostedControl> ComponentFactory::create(const QUuid& classId, QWidget* parent,
                                                        const PropertyBag* stored, const Options& options)
{
    const auto entry = ComponentRegistry::findClass(classId);
    if (!entry)
        cannotCreate(QStringLiteral("class not registered ") + classId.toString());
    QString error;
    ComponentLibrary* lib = ComponentLibrary::open(entry->libraryPath, &error);
    if (!lib)
        cannotCreate(error);
    ClassFactory* factory = nullptr;
    if (!HResults::succeeded(lib->DllGetClassObject(classId, &factory)) || !factory)
        cannotCreate(QStringLiteral("the library does not serve ") + classId.toString());
    Control* control = factory->CreateInstance(parent);
    if (!control)
        cannotCreate(QStringLiteral("the class factory made no instance"));

    // From here `hosted` holds the instance, so an exception during the set-up below destroys it
    // too. The ambient values go in before the control reads or initialises its properties, so
    // they are in place if it consults them.
    auto hosted = std::make_unique<HostedControl>(control, classId);
    hosted->site().setAmbientFont(options.ambientFont);
    hosted->site().setAmbientUserMode(options.userMode);
    if (stored) {
        const int w = extentPixels(*stored, QStringLiteral("_ExtentX"), true, control->width());
        const int h = extentPixels(*stored, QStringLiteral("_ExtentY"), false, control->height());
        // Resizing comes before ReadProperties, so the control reads its state at its stored size.
        // Width and height fall back separately when one is absent.
        control->resize(w, h);
        control->ReadProperties(*stored); // a bad value ends the read; `hosted` then deletes the instance
    } else {
        control->InitProperties();
    }
    // Whatever the control reported while it set itself up is not a change.
    hosted->site().clearDirty();
    if (options.show)
        control->show();
    return hosted;
}

std::unique_ptr<HostedControl> ComponentFactory::create(const QUuid& classId, QWidget* parent,
                                                        const PropertyBag* stored)
{
    Options options;
    options.ambientFont = parent ? parent->font() : QApplication::font();
    return create(classId, parent, stored, options);
}

std::unique_ptr<HostedControl> ComponentFactory::create(const QString& progId, QWidget* parent,
                                                        const PropertyBag* stored)
{
    const auto id = ComponentRegistry::classIdOf(progId);
    if (!id)
        cannotCreate(QStringLiteral("no class for ") + progId);
    return create(*id, parent, stored);
}

} // namespace nb
