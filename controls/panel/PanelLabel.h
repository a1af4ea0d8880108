#pragma once
#include <QLabel>

// A text label of the panel, placed in twips like the panel's own layout.
// It lets mouse input through to the panel (a label has no window of its
// own) and looks the same whether the panel is enabled or not.
class PanelLabel : public QLabel {
    Q_OBJECT
public:
    explicit PanelLabel(const QString& text, QWidget* parent);

    double leftTwips() const { return m_left; }
    double topTwips() const { return m_top; }
    double widthTwips() const { return m_width; }
    double heightTwips() const { return m_height; }
    void setLeftTwips(double v);
    void setTopTwips(double v);
    void setWidthTwips(double v);
    void setHeightTwips(double v);
    void setGeometryTwips(double left, double top, double width, double height);

    // Sizes the label to its text on one line (the caption).
    void setAutoSize(bool on);
    void setTextColor(const QColor& c);
    // Opaque labels fill their rectangle with the back colour.
    void setBackColor(const QColor& c);
    void setOpaque(bool on);

    void setText(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void place();
    double m_left = 0;
    double m_top = 0;
    double m_width = 0;
    double m_height = 0;
    bool m_autoSize = false;
};
