#pragma once
#include "controls/panel/FloodShape.h"
#include "controls/panel/PanelLabel.h"
#include "runtime/component/Control.h"
#include "runtime/component/ObjectCounter.h"
#include <QFont>
#include <QList>
#include <QTimer>
#include <cstdint>

// The panel/meter control: a bordered panel with an optional caption over
// its top edge, an inner text (user text, the date or the time) and an
// optional progress display (a fill in one of four directions or a 20-bar
// meter, with an optional percentage). Widgets the host places inside move,
// hide and are disabled with it.
class Glimmet : public nb::Control {
    Q_OBJECT
public:
    explicit Glimmet(QWidget* parent = nullptr);
    ~Glimmet() override;

    // The library's count of live instances.
    static nb::ObjectCounter& instances();

    // Persistence with the host.
    void InitProperties() override;
    void ReadProperties(const nb::PropertyBag& bag) override;
    void WriteProperties(nb::PropertyBag& bag) override;

    // The public interface; each put ends with the host's change notice.
    int16_t BorderStyle() const { return m_BorderStyle; }
    void putBorderStyle(int16_t v);
    bool Enabled() const;
    void putEnabled(bool v);
    QString Caption() const { return m_caption; }
    void putCaption(const QString& v);
    QFont Font() const { return font(); }
    void putFont(const QFont& f);
    QString Text() const { return m_text; }
    void putText(const QString& v);
    int16_t TextAlignment() const { return m_TextAlignment; }
    void putTextAlignment(int16_t v);
    int16_t TextType() const { return m_TextType; }
    void putTextType(int16_t v);
    bool FloodShowPct() const { return m_FloodShowPct; }
    void putFloodShowPct(bool v);
    int16_t FloodType() const { return m_FloodType; }
    void putFloodType(int16_t v);
    int16_t FloodPercent() const { return m_FloodPercent; }
    void putFloodPercent(int16_t v);
    uint32_t FloodColor() const { return m_FloodColor; }
    void putFloodColor(uint32_t v);
    uint32_t FloodBackColor() const { return m_FloodBackColor; }
    void putFloodBackColor(uint32_t v);
    uint32_t BackColor() const { return m_BackColor; }
    void putBackColor(uint32_t v);
    uint32_t ForeColor() const { return m_ForeColor; }
    void putForeColor(uint32_t v);
    void ShowAbout();

    // The elements, for the host's tests and the gallery to look at.
    const PanelLabel* textLabel() const { return m_textLabel; }
    const PanelLabel* captionLabel() const { return m_captionLabel; }
    const QList<FloodShape*>& floodShapes() const { return Flooder; }
    bool timerActive() const { return Timer.isActive(); }
    // The meter's bar pitch in twips for the current width.
    int barPitch() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void addMembers();
    void onResize();
    void onClockTimerTimeout();
    void LayoutText();
    void LayoutFlood();
    void RelayoutShownFlood();
    void CreateFloodBars();
    void SizeFloodBars();
    void RemoveFloodBars();
    void LowerElementsBelowHostControls();
    void applyCaption();
    void applyColors();
    double scaleWidth() const;
    double scaleHeight() const;
    double textWidth(const QString& s) const;
    double textHeight(const QString& s) const;
    QColor color(uint32_t ole) const;

    // Instance state, in declaration order.
    int16_t m_BorderStyle = 0;
    QString m_caption;
    QString m_text;
    int16_t m_TextAlignment = 0;
    int16_t m_TextType = 0;
    int16_t m_FloodType = 0;
    int16_t m_FloodPercent = 0;
    bool m_FloodShowPct = false;
    uint32_t m_FloodColor = 0;
    uint32_t m_FloodBackColor = 0;
    uint32_t m_BackColor = 0;
    uint32_t m_ForeColor = 0;

    // The elements, created in this order.
    QTimer Timer;
    PanelLabel* m_textLabel = nullptr;
    PanelLabel* m_captionLabel = nullptr;
    QList<FloodShape*> Flooder;

    nb::ObjectCounter::Guard m_alive;
};
