/*
 * Keeps the ambient values and forwards a control's notices to the host's optional callbacks.
 */
#include "runtime/component/ControlSite.h"
#include <QApplication>

namespace nb {

ControlSite::ControlSite() : m_ambientFont(QApplication::font()) {}

ControlSite::~ControlSite() = default;

QFont ControlSite::ambientFont() const { return m_ambientFont; }

bool ControlSite::ambientUserMode() const { return m_userMode; }

void ControlSite::propertyChanged(const QString& name)
{
    // Set before the callback, so a handler that saves and clears the flag leaves it cleared.
    m_dirty = true;
    if (onPropertyChanged)
        onPropertyChanged(name);
}

void ControlSite::raiseEvent(DispId id, const QString& name, QVariantList& args)
{
    if (onEvent)
        onEvent(id, name, args);
}

} // namespace nb
