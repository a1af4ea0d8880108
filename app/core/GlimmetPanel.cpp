/*
 * Builds the panel as a sunken box frame owned by its parent widget. m_widget turns null when the
 * frame is deleted; setters then do nothing and isEnabled gives false.
 */
#include "app/core/GlimmetPanel.h"

#include <QFrame>

GlimmetPanel::GlimmetPanel(QWidget* parent, const QString& name, const QString& bagResource)
{
    Q_UNUSED(bagResource);
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setAutoFillBackground(true);
    m_widget = frame;
    m_widget->setObjectName(name);
}

void GlimmetPanel::ZOrder(int position)
{
    if (!m_widget)
        return;
    if (position == 0)
        m_widget->raise();
    else
        m_widget->lower();
}

void GlimmetPanel::setEnabled(bool on)
{
    if (m_widget)
        m_widget->setEnabled(on);
}

bool GlimmetPanel::isEnabled() const
{
    return m_widget && m_widget->isEnabled();
}
