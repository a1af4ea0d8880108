#pragma once
#include "runtime/component/HostedControl.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QWidget;

// One control of a window's stored description: made by class ID from the
// stored property bag the program keeps as a resource, reached by member
// name through the control's dispatch interface.
class StoredControl {
public:
    // `library` is the base name of the control library ("zephcase"); when
    // the class is not registered yet, the library beside the program is
    // registered and the creation tried once more. Failures raise
    // nb::RuntimeError (429 when the class cannot be made; a bad stored bag
    // its read error).
    static std::unique_ptr<StoredControl> create(const QString& classId, const QString& library,
                                                 const QString& bagResource, QWidget* parent);

    QWidget* widget() const { return m_hosted->widget(); }
    nb::HostedControl& hosted() { return *m_hosted; }
    QVariant get(const QString& member);
    void put(const QString& member, const QVariant& value);

private:
    explicit StoredControl(std::unique_ptr<nb::HostedControl> hosted);
    std::unique_ptr<nb::HostedControl> m_hosted;
};
