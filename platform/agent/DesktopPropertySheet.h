#pragma once
#include "platform/agent/AgentPropertySheet.h"
#include "platform/agent/PropertySheetWindow.h"

#include <QPointer>

namespace nb {

class AgentOptions;

// The property sheet as clients drive it: one modeless options window, made
// on first use.
class DesktopPropertySheet : public AgentPropertySheet
{
public:
    explicit DesktopPropertySheet(AgentOptions& options) : m_options(options) {}
    ~DesktopPropertySheet() override { delete m_window; }

    bool Visible() const override { return m_window && m_window->isVisible(); }
    void setVisible(bool visible) override;

    PropertySheetWindow* window() const { return m_window; }

private:
    AgentOptions& m_options;
    QPointer<PropertySheetWindow> m_window;
};

} // namespace nb
