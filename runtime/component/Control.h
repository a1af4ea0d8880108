#pragma once
#include "runtime/component/DispatchId.h"
#include "runtime/component/DispatchTable.h"
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QWidget>
#include <memory>

namespace nb {

class ControlSite;
class PropertyBag;

// What a control library's control is: a widget with a dispatch interface
// and persistence. The widget's parent is the host's window, so the control
// goes when its form goes.
//
// Life cycle, driven by the host (ComponentFactory::create):
//   construction (the control's own initialisation), setSite(),
//   then InitProperties() for a new instance or ReadProperties(bag) for a
//   stored one; WriteProperties(bag) whenever the host saves.
class Control : public QWidget {
    Q_OBJECT
public:
    explicit Control(QWidget* parent = nullptr);
    ~Control() override;

    void setSite(ControlSite* site);
    ControlSite* site() const { return m_site; }

    virtual void InitProperties() = 0;
    virtual void ReadProperties(const PropertyBag& bag) = 0;
    virtual void WriteProperties(PropertyBag& bag) = 0;

    // Invoke a member by number. Errors are nb::RuntimeError.
    virtual QVariant Invoke(DispId id, InvokeKind kind, QVariantList& args);
    DispId idOfName(const QString& name) const { return m_dispatch.idOfName(name); }
    const DispatchTable& dispatch() const { return m_dispatch; }

    // Shorthands for Invoke.
    QVariant getProperty(DispId id);
    void putProperty(DispId id, const QVariant& value);
    void putPropertyRef(DispId id, const QVariant& value);
    QVariant callMethod(DispId id, QVariantList args = {});

    // Whether the control still lives. A host's event handler may do anything,
    // unloading the form and the control with it: take this before a step that
    // runs the host's code and ask it before touching the control again.
    class Liveness {
    public:
        bool alive() const { return *m_alive; }
        explicit operator bool() const { return *m_alive; }

    private:
        friend class Control;
        explicit Liveness(std::shared_ptr<const bool> alive) : m_alive(std::move(alive)) {}
        std::shared_ptr<const bool> m_alive;
    };
    Liveness liveness() const { return Liveness(m_living); }

protected:
    // The control's members; fill it in the constructor.
    DispatchTable& members() { return m_dispatch; }

    // Ambient properties of the host; the application font and run time when
    // the control has no site.
    QFont ambientFont() const;
    bool ambientUserMode() const;

    // Tells the host that a property changed.
    void PropertyChanged(const QString& name);
    // Raises an event to the host; what the host writes into args comes back.
    // False when the host's handler deleted the control: touch nothing then.
    [[nodiscard]] bool RaiseEvent(DispId id, const QString& name, QVariantList& args);

private:
    DispatchTable m_dispatch;
    ControlSite* m_site = nullptr;
    std::shared_ptr<bool> m_living = std::make_shared<bool>(true);
};

} // namespace nb
