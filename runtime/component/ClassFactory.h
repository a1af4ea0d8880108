#pragma once
#include "runtime/component/ObjectCounter.h"
#include <QUuid>
#include <QWidget>

namespace nb {

class Control;

// Makes instances of one control class. DllGetClassObject hands out a
// pointer to the library's factory; the factory lives as long as the library
// and the host never deletes it.
class ClassFactory {
public:
    virtual ~ClassFactory();

    virtual QUuid classId() const = 0;
    // A new instance with `parent` as its window parent (the host owns it
    // from here on through the widget tree); nullptr when it cannot be made.
    virtual Control* CreateInstance(QWidget* parent) = 0;
    // While locked, the library reports that it cannot be unloaded.
    virtual void LockServer(bool lock) = 0;
};

// The factory of control class T, counting into the library's counter. T is
// constructed as T(QWidget* parent).
template <class T>
class ControlFactory : public ClassFactory {
public:
    ControlFactory(const QUuid& classId, ObjectCounter& counter) : m_classId(classId), m_counter(counter) {}

    QUuid classId() const override { return m_classId; }
    Control* CreateInstance(QWidget* parent) override { return new T(parent); }
    void LockServer(bool lock) override { lock ? m_counter.add() : m_counter.release(); }

private:
    QUuid m_classId;
    ObjectCounter& m_counter;
};

} // namespace nb
