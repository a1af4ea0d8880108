#pragma once
#include <QWidget>
#include <cstdint>

// A banner that paints a left-to-right colour gradient with a text over it.
// Colours are OLE colours (system colours included).
class GradientBanner : public QWidget {
    Q_OBJECT
public:
    explicit GradientBanner(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setColors(uint32_t startColour, uint32_t endColour, uint32_t textColour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    uint32_t m_start = 0x80000002u; // active title bar
    uint32_t m_end = 0x00FFFFFFu;
    uint32_t m_textColour = 0x80000007u;
};
