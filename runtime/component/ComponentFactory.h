#pragma once
#include "runtime/component/HostedControl.h"
#include "runtime/component/PropertyBag.h"
#include <QFont>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <memory>
#include <optional>

namespace nb {

// Creates controls by class ID, the way a form loads the controls of its
// stored description: look the class up in the component registry, load its
// library, take the class factory, create the instance inside `parent`, give
// it its site, apply the stored extent and hand it the stored bag
// (ReadProperties), or run InitProperties when there is no stored state.
//
// Failures raise nb::RuntimeError: 429 when the class is not registered or
// its library cannot be loaded or will not make it; a bad stored value raises
// the read's own error (the instance is then destroyed).
class ComponentFactory {
public:
    struct Options {
        QFont ambientFont;       // default: the application font
        bool userMode = true;    // run time
        bool show = true;        // show the widget once it is set up
    };

    static std::unique_ptr<HostedControl> create(const QUuid& classId, QWidget* parent, const PropertyBag* stored,
                                                 const Options& options);
    static std::unique_ptr<HostedControl> create(const QUuid& classId, QWidget* parent,
                                                 const PropertyBag* stored = nullptr);
    // By ProgID ("GlimmetControl.Glimmet").
    static std::unique_ptr<HostedControl> create(const QString& progId, QWidget* parent,
                                                 const PropertyBag* stored = nullptr);

    static constexpr int32_t CannotCreateObject = 429;
};

} // namespace nb
