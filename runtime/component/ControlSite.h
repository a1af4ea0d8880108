#pragma once
#include "runtime/component/DispatchId.h"
#include <QFont>
#include <QString>
#include <QVariantList>
#include <functional>

namespace nb {

// The host's side of one control instance: what the control may ask of its
// host (ambient properties) and what it tells the host (property changes,
// events). A host uses this class as it is, setting the ambient values and
// the two callbacks, or derives from it.
class ControlSite {
public:
    ControlSite();
    virtual ~ControlSite();

    // Ambient properties.
    virtual QFont ambientFont() const;
    // True at run time, False while a designer edits the form.
    virtual bool ambientUserMode() const;

    // The control says that a property changed, so the instance needs saving.
    virtual void propertyChanged(const QString& name);
    // The control raises an event. Arguments are by reference: what a
    // handler writes into `args` flows back to the control.
    virtual void raiseEvent(DispId id, const QString& name, QVariantList& args);

    void setAmbientFont(const QFont& font) { m_ambientFont = font; }
    void setAmbientUserMode(bool userMode) { m_userMode = userMode; }
    std::function<void(const QString& name)> onPropertyChanged;
    std::function<void(DispId id, const QString& name, QVariantList& args)> onEvent;

    // Set by every change notice; the host clears it when it has saved.
    bool isDirty() const { return m_dirty; }
    void clearDirty() { m_dirty = false; }

private:
    QFont m_ambientFont;
    bool m_userMode = true;
    bool m_dirty = false;
};

} // namespace nb
