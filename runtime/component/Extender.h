#pragma once
#include <QPointer>
#include <QWidget>

namespace nb {

// The properties the host adds around a control: position and size in twips
// within the host window, visibility and the place in the z-order.
class Extender {
public:
    explicit Extender(QWidget* control = nullptr);

    void setControl(QWidget* control) { m_control = control; }
    QWidget* control() const { return m_control; }

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    bool Visible() const;
    void setLeft(int twips);
    void setTop(int twips);
    void setWidth(int twips);
    void setHeight(int twips);
    void setVisible(bool visible);
    // Moves and sizes in one step (twips).
    void Move(int left, int top, int width, int height);

    // 0 brings the control in front of its siblings, 1 sends it behind them.
    void ZOrder(int position = 0);

private:
    QPointer<QWidget> m_control;
};

} // namespace nb
