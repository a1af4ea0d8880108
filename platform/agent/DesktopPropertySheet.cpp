/*
 * Shows or hides a single options window, building it on first show and reloading it only when it
 * returns from hidden.
 */
#include "platform/agent/DesktopPropertySheet.h"

namespace nb {

void DesktopPropertySheet::setVisible(bool visible)
{
    if (!visible) {
        if (m_window)
            m_window->hide();
        return;
    }
    if (!m_window)
        m_window = new PropertySheetWindow(m_options);
    else if (!m_window->isVisible())
        m_window->reload();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace nb
