#pragma once
#include <QColor>
#include <QWidget>

// One rectangle of the fill and the meter: a solid area without outline,
// placed in twips. Mouse input goes through to the panel.
class FloodShape : public QWidget {
    Q_OBJECT
public:
    explicit FloodShape(QWidget* parent);

    void setFillColor(uint32_t oleColor);
    uint32_t fillColor() const { return m_oleColor; }

    void setGeometryTwips(double left, double top, double width, double height);
    void setLeftTwips(double v) { setGeometryTwips(v, m_top, m_width, m_height); }
    void setTopTwips(double v) { setGeometryTwips(m_left, v, m_width, m_height); }
    void setWidthTwips(double v) { setGeometryTwips(m_left, m_top, v, m_height); }
    void setHeightTwips(double v) { setGeometryTwips(m_left, m_top, m_width, v); }
    double leftTwips() const { return m_left; }
    double topTwips() const { return m_top; }
    double widthTwips() const { return m_width; }
    double heightTwips() const { return m_height; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uint32_t m_oleColor = 0x808080;
    double m_left = 0;
    double m_top = 0;
    double m_width = 0;
    double m_height = 0;
};
