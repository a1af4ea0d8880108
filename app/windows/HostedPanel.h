#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

namespace nb {
class HostedControl;
}

// One panel control of a form, made by its class from the stored property
// bag the program keeps as a resource. The form only brings it to the front
// (ZOrder 0) and switches Enabled; everything else is in the stored bag.
// When the panel library cannot be had, a plain etched frame stands in, so
// the window still works.
class HostedPanel
{
public:
    static inline const QString ProgId = QStringLiteral("GlimmetControl.Glimmet");
    static inline const QString Library = QStringLiteral("glimmet");

    // `bagResource`: e.g. ":/nimbrelle/forms/SettingsWindow.page0.bag".
    HostedPanel(QWidget* parent, const QString& name, const QString& bagResource);
    ~HostedPanel();

    QWidget* widget() const { return m_widget; }
    bool isHosted() const { return m_hosted != nullptr; }
    // 0 brings the panel to the front of its siblings, 1 sends it to the back.
    void ZOrder(int position);
    void setEnabled(bool on);
    bool isEnabled() const;

private:
    std::unique_ptr<nb::HostedControl> m_hosted;
    QPointer<QWidget> m_widget;
};
