#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>

// One panel control of a form, made from its stored description. The form
// only brings it to the front (ZOrder 0) and switches Enabled; everything
// else is in the stored property bag.
class GlimmetPanel
{
public:
    // `bagResource`: the stored description, e.g. ":/forms/frmMain/Glimmet0.bag".
    GlimmetPanel(QWidget* parent, const QString& name, const QString& bagResource);

    QWidget* widget() const { return m_widget; }
    // 0 brings the panel to the front of its siblings, 1 sends it to the back.
    void ZOrder(int position);
    void setEnabled(bool on);
    bool isEnabled() const;

private:
    QPointer<QWidget> m_widget;
};
