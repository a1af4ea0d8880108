/*
 * Draws a bordered panel that shows a text, the date, a running clock or a progress display, and
 * offers it to a host through dispatch members and a property bag. A put stores its value, redoes
 * whatever layout or painting depends on it and ends with PropertyChanged. LayoutText and
 * LayoutFlood work from the stored fields and the current size, so the fields must be set before
 * either runs; loading and resizing run them too. The flood code shares Flooder: entry 0 is made
 * in the constructor and stays for the control's life, while further entries exist for the bar
 * meter.
 */
#include "controls/panel/Glimmet.h"
#include "controls/panel/FloodLayout.h"
#include "controls/panel/GlimmetDispId.h"
#include "controls/panel/PanelAboutBox.h"
#include "platform/window/EdgePainter.h"
#include "runtime/component/DispatchValue.h"
#include "runtime/component/PropertyBag.h"
#include "runtime/values/OleColor.h"
#include "runtime/values/Twips.h"
#include <QDate>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QResizeEvent>
#include <QTime>

using nb::DispatchValue;

namespace {

// In an OLE colour the high bit marks a system colour and the low byte is its index, so these
// three follow the palette when color() translates them. MeterGrey has no high bit and is a plain
// RGB value.
constexpr uint32_t Highlight = 0x8000000D;
constexpr uint32_t ButtonFace = 0x8000000F;
constexpr uint32_t ButtonText = 0x80000012;
constexpr uint32_t MeterGrey = 0x808080;

QString currentDateText() { return QLocale().toString(QDate::currentDate(), QLocale::ShortFormat); }

// The time of day with seconds (it is refreshed every second), without the
// time zone the long format would add.
QString currentTimeText()
{
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    // The format letter t stands for the time zone. Taking it out can leave a blank behind, which
    // trimmed() drops: "h:mm:ss AP t" becomes "h:mm:ss AP".
    format.remove(QLatin1Char('t'));
    return QTime::currentTime().toString(format.trimmed());
}

} // namespace

nb::ObjectCounter& Glimmet::instances()
{
    // A function-local static is built on first use, so the counter is ready for whichever caller
    // comes first, whatever order the library's other statics are built in.
    static nb::ObjectCounter counter;
    return counter;
}

Glimmet::Glimmet(QWidget* parent) : nb::Control(parent), m_alive(instances())
{
    // Sets the interval but does not start the timer; LayoutText starts it when the clock is the
    // text to show.
    Timer.setInterval(1000);
    connect(&Timer, &QTimer::timeout, this, &Glimmet::onClockTimerTimeout);

    m_textLabel = new PanelLabel(QStringLiteral("lblText"), this);
    m_textLabel->setGeometryTwips(1035, 0, 690, 195);
    // Not opaque, so a fill lying behind the percentage shows through around the digits. The
    // caption label is opaque instead, because it has to cover the border line it sits on.
    m_textLabel->setOpaque(false);

    m_captionLabel = new PanelLabel(QStringLiteral("lblCaption"), this);
    m_captionLabel->setLeftTwips(90);
    m_captionLabel->setTopTwips(0);
    m_captionLabel->setAutoSize(true);
    m_captionLabel->setOpaque(true);
    m_captionLabel->hide();

    // The single fill for the four directions, reused as bar 0 of the meter. Other methods index
    // Flooder[0] without a check, so it must be appended before a resize event can reach onResize.
    auto* fill = new FloodShape(this);
    fill->setGeometryTwips(1710, 0, 1635, 330);
    fill->setFillColor(MeterGrey);
    fill->hide();
    Flooder.append(fill);
    // The percentage stays readable where the fill reaches it, and the
    // caption where the meter bars reach it.
    m_textLabel->raise();
    m_captionLabel->raise();

    resize(nb::Twips::toPixelsX(2700), nb::Twips::toPixelsY(600));
    addMembers();
}

// The labels and shapes are child widgets, deleted by the QWidget base; Flooder merely holds
// pointers to them.
Glimmet::~Glimmet() = default;

// The getters read the state directly, while the setters go through the put methods, so a change
// made by the host gets the same clamping, layout and change notice as one made from C++. The
// enumerated properties are handed out as 32-bit values but stored as 16-bit ones.
void Glimmet::addMembers()
{
    auto& m = members();
    using Id = GlimmetDispId;
    m.addProperty(Id::BorderStyle, QStringLiteral("BorderStyle"),
                  [this] { return DispatchValue::fromInt32(m_BorderStyle); },
                  [this](const QVariant& v) { putBorderStyle(DispatchValue::toInt16(v)); });
    m.addMethod(Id::ShowAbout, QStringLiteral("ShowAbout"), [this](QVariantList&) {
        ShowAbout();
        return QVariant();
    });
    m.addProperty(Id::Enabled, QStringLiteral("Enabled"), [this] { return DispatchValue::fromBool(Enabled()); },
                  [this](const QVariant& v) { putEnabled(DispatchValue::toBool(v)); });
    m.addProperty(Id::Caption, QStringLiteral("Caption"), [this] { return DispatchValue::fromString(m_caption); },
                  [this](const QVariant& v) { putCaption(DispatchValue::toString(v)); });
    m.addObjectProperty(Id::Font, QStringLiteral("Font"), [this] { return DispatchValue::fromFont(Font()); },
                        [this](const QVariant& v) { putFont(DispatchValue::toFont(v)); });
    m.addProperty(Id::Text, QStringLiteral("Text"), [this] { return DispatchValue::fromString(m_text); },
                  [this](const QVariant& v) { putText(DispatchValue::toString(v)); });
    m.addProperty(Id::TextAlignment, QStringLiteral("TextAlignment"),
                  [this] { return DispatchValue::fromInt32(m_TextAlignment); },
                  [this](const QVariant& v) { putTextAlignment(DispatchValue::toInt16(v)); });
    m.addProperty(Id::TextType, QStringLiteral("TextType"), [this] { return DispatchValue::fromInt32(m_TextType); },
                  [this](const QVariant& v) { putTextType(DispatchValue::toInt16(v)); });
    m.addProperty(Id::FloodShowPct, QStringLiteral("FloodShowPct"),
                  [this] { return DispatchValue::fromBool(m_FloodShowPct); },
                  [this](const QVariant& v) { putFloodShowPct(DispatchValue::toBool(v)); });
    m.addProperty(Id::FloodType, QStringLiteral("FloodType"), [this] { return DispatchValue::fromInt32(m_FloodType); },
                  [this](const QVariant& v) { putFloodType(DispatchValue::toInt16(v)); });
    m.addProperty(Id::FloodPercent, QStringLiteral("FloodPercent"),
                  [this] { return DispatchValue::fromInt16(m_FloodPercent); },
                  [this](const QVariant& v) { putFloodPercent(DispatchValue::toInt16(v)); });
    auto colour = [](uint32_t c) { return QVariant::fromValue<quint32>(c); };
    m.addProperty(Id::FloodColor, QStringLiteral("FloodColor"), [this, colour] { return colour(m_FloodColor); },
                  [this](const QVariant& v) { putFloodColor(DispatchValue::toColor(v)); });
    m.addProperty(Id::FloodBackColor, QStringLiteral("FloodBackColor"),
                  [this, colour] { return colour(m_FloodBackColor); },
                  [this](const QVariant& v) { putFloodBackColor(DispatchValue::toColor(v)); });
    m.addProperty(Id::BackColor, QStringLiteral("BackColor"), [this, colour] { return colour(m_BackColor); },
                  [this](const QVariant& v) { putBackColor(DispatchValue::toColor(v)); });
    m.addProperty(Id::ForeColor, QStringLiteral("ForeColor"), [this, colour] { return colour(m_ForeColor); },
                  [this](const QVariant& v) { putForeColor(DispatchValue::toColor(v)); });
}

// ---- persistence ---------------------------------------------------------

void Glimmet::InitProperties()
{
    // A new instance shows in the host's font, so saving it unchanged stores none.
    QWidget::setFont(ambientFont());
    m_textLabel->setFont(font());
    m_captionLabel->setFont(font());

    // These are the values of a newly placed control, not the fallbacks of ReadProperties: the
    // text and the centred alignment 4 differ from the stored defaults of an empty text and 0, so
    // a new control's bag has to carry both.
    m_BorderStyle = 2;
    m_caption.clear();
    m_TextAlignment = 4;
    m_text = QStringLiteral("Glimmet");
    m_TextType = 0;
    // A provisional place. The next LayoutText moves the label, for alignment 4 to 60 twips from
    // the left edge and to the middle of the height.
    m_textLabel->setLeftTwips(5);
    m_textLabel->setTopTwips(scaleHeight() / 2);
    m_FloodType = 0;
    m_FloodPercent = 0;
    m_FloodShowPct = false;
    m_FloodColor = Highlight;
    m_FloodBackColor = ButtonFace;
    m_BackColor = ButtonFace;
    m_ForeColor = ButtonText;
    applyColors();
}

void Glimmet::ReadProperties(const nb::PropertyBag& bag)
{
    // Apart from the font, values go straight into the widget or the fields rather than through
    // the puts, so layout waits until all of them are in. Each fallback must equal the default
    // given for the same name in WriteProperties, or a value left out on saving would come back
    // changed.
    QWidget::setEnabled(bag.readBool(QStringLiteral("Enabled"), true));
    m_BorderStyle = bag.readInt16(QStringLiteral("BorderStyle"), 2);
    m_caption = bag.readString(QStringLiteral("Caption"), QString());
    putFont(bag.readFont(QStringLiteral("Font"), ambientFont()));
    m_captionLabel->setFont(font());
    m_textLabel->setFont(font());
    m_text = bag.readString(QStringLiteral("Text"), QString());
    m_TextAlignment = bag.readInt16(QStringLiteral("TextAlignment"), 0);
    m_TextType = bag.readInt16(QStringLiteral("TextType"), 0);
    m_FloodShowPct = bag.readBool(QStringLiteral("FloodShowPct"), false);
    m_FloodType = bag.readInt16(QStringLiteral("FloodType"), 0);
    // Clamped as in putFloodPercent, so a stored 250 loads as 100 and the layout code can rely on
    // 0 to 100.
    m_FloodPercent = std::clamp<int16_t>(bag.readInt16(QStringLiteral("FloodPercent"), 0), 0, 100);
    m_FloodColor = bag.readColor(QStringLiteral("FloodColor"), Highlight);
    m_FloodBackColor = bag.readColor(QStringLiteral("FloodBackColor"), ButtonFace);
    m_BackColor = bag.readColor(QStringLiteral("BackColor"), ButtonFace);
    m_ForeColor = bag.readColor(QStringLiteral("ForeColor"), ButtonText);
    applyColors();
    LayoutText();
    // Type 5 passes through the hiding branch first and is then built by the block below, because
    // it needs its bars created before LayoutFlood can colour them.
    if (m_FloodType < 1 || m_FloodType == 5) {
        Flooder[0]->hide();
    } else {
        Flooder[0]->show();
        LayoutFlood();
    }
    if (m_FloodType == 5) {
        Flooder[0]->show();
        CreateFloodBars();
        LayoutFlood();
    }
    applyCaption();
    update();
}

void Glimmet::WriteProperties(nb::PropertyBag& bag)
{
    bag.writeBool(QStringLiteral("Enabled"), Enabled(), true);
    bag.writeInt16(QStringLiteral("BorderStyle"), m_BorderStyle, 2);
    bag.writeString(QStringLiteral("Caption"), m_caption, QString());
    // Compared with the host's font, not a fixed one: a control that uses the host's font stores
    // none and takes up whatever font the host has when it is next loaded.
    bag.writeFont(QStringLiteral("Font"), Font(), ambientFont());
    bag.writeString(QStringLiteral("Text"), Text(), QString());
    bag.writeInt16(QStringLiteral("TextAlignment"), m_TextAlignment, 0);
    bag.writeInt16(QStringLiteral("TextType"), m_TextType, 0);
    bag.writeBool(QStringLiteral("FloodShowPct"), m_FloodShowPct, false);
    bag.writeInt16(QStringLiteral("FloodType"), m_FloodType, 0);
    bag.writeInt16(QStringLiteral("FloodPercent"), m_FloodPercent, 0);
    bag.writeColor(QStringLiteral("FloodColor"), m_FloodColor, Highlight);
    bag.writeColor(QStringLiteral("FloodBackColor"), m_FloodBackColor, ButtonFace);
    bag.writeColor(QStringLiteral("BackColor"), m_BackColor, ButtonFace);
    bag.writeColor(QStringLiteral("ForeColor"), m_ForeColor, ButtonText);
}

// ---- property puts -------------------------------------------------------

void Glimmet::putBorderStyle(int16_t v)
{
    // An unchanged value saves the repaint, but the host is still notified.
    if (v != m_BorderStyle) {
        m_BorderStyle = v;
        applyCaption();
        update();
    }
    PropertyChanged(QStringLiteral("BorderStyle"));
}

// WA_ForceDisabled is set when this widget itself was disabled, not when it is merely inside a
// disabled parent. With isEnabled(), a control saved while its parent was disabled would be stored
// as disabled.
bool Glimmet::Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }

void Glimmet::putEnabled(bool v)
{
    QWidget::setEnabled(v);
    PropertyChanged(QStringLiteral("Enabled"));
}

void Glimmet::putCaption(const QString& v)
{
    m_caption = v;
    applyCaption();
    update();
    PropertyChanged(QStringLiteral("Caption"));
}

void Glimmet::putFont(const QFont& f)
{
    // The labels are given the font as well, because textWidth() and textHeight() measure with the
    // control's font and their results must fit what the labels draw.
    QWidget::setFont(f);
    m_captionLabel->setFont(f);
    m_textLabel->setFont(f);
    PropertyChanged(QStringLiteral("Font"));
}

void Glimmet::putText(const QString& v)
{
    // Kept even while the date, the clock or a flood is on display; it appears again when TextType
    // and FloodType allow it.
    m_text = v;
    LayoutText();
    PropertyChanged(QStringLiteral("Text"));
}

void Glimmet::putTextAlignment(int16_t v)
{
    if (v != m_TextAlignment) {
        m_TextAlignment = v;
        LayoutText();
    }
    PropertyChanged(QStringLiteral("TextAlignment"));
}

void Glimmet::putTextType(int16_t v)
{
    if (v != m_TextType) {
        m_TextType = v;
        LayoutText();
    }
    PropertyChanged(QStringLiteral("TextType"));
}

void Glimmet::putFloodShowPct(bool v)
{
    m_FloodShowPct = v;
    if (m_FloodType > 0)
        LayoutText();
    PropertyChanged(QStringLiteral("FloodShowPct"));
}

void Glimmet::putFloodType(int16_t v)
{
    // Stored first, since LayoutText and LayoutFlood both branch on it. The extra bars go before
    // the new type is laid out, so a change from 5 to 1 leaves just Flooder[0], which LayoutFlood
    // then resizes and recolours as a single fill.
    m_FloodType = v;
    LayoutText();
    RemoveFloodBars();
    if (v > 0 && v != 5) {
        Flooder[0]->show();
        LayoutFlood();
    } else {
        Flooder[0]->hide();
    }
    if (v == 5) {
        Flooder[0]->show();
        // CreateFloodBars gives all bars the background colour; the LayoutFlood after it lights
        // those that the percentage reaches. In the other order the lit bars would be painted
        // over.
        CreateFloodBars();
        LayoutFlood();
    }
    PropertyChanged(QStringLiteral("FloodType"));
}

// A fill that is shown is laid out again with its percentage text.
void Glimmet::RelayoutShownFlood()
{
    // With no flood showing, the new value simply waits in its field until putFloodType lays the
    // flood out.
    if (m_FloodType > 0) {
        LayoutText();
        LayoutFlood();
    }
}

void Glimmet::putFloodPercent(int16_t v)
{
    m_FloodPercent = std::clamp<int16_t>(v, 0, 100);
    RelayoutShownFlood();
    PropertyChanged(QStringLiteral("FloodPercent"));
}

void Glimmet::putFloodColor(uint32_t v)
{
    m_FloodColor = v;
    RelayoutShownFlood();
    PropertyChanged(QStringLiteral("FloodColor"));
}

void Glimmet::putFloodBackColor(uint32_t v)
{
    m_FloodBackColor = v;
    RelayoutShownFlood();
    PropertyChanged(QStringLiteral("FloodBackColor"));
}

void Glimmet::putBackColor(uint32_t v)
{
    m_BackColor = v;
    applyColors();
    update();
    PropertyChanged(QStringLiteral("BackColor"));
}

void Glimmet::putForeColor(uint32_t v)
{
    m_ForeColor = v;
    applyColors();
    update();
    PropertyChanged(QStringLiteral("ForeColor"));
}

void Glimmet::ShowAbout() { PanelAboutBox::showModal(this); }

// ---- drawing and layout --------------------------------------------------

double Glimmet::scaleWidth() const { return nb::Twips::fromPixelsX(width()); }
double Glimmet::scaleHeight() const { return nb::Twips::fromPixelsY(height()); }

double Glimmet::textWidth(const QString& s) const
{
    // Layout is done in twips, 1440 to the inch, so pixel measures are converted here; at 96 dpi
    // one pixel is 15 twips.
    return nb::Twips::fromPixelsX(QFontMetricsF(font()).horizontalAdvance(s));
}

// The line height depends on the font alone, so the string is ignored.
double Glimmet::textHeight(const QString&) const { return nb::Twips::fromPixelsY(QFontMetricsF(font()).height()); }

QColor Glimmet::color(uint32_t ole) const
{
    // A value that names no colour draws black, as an unknown colour would.
    return nb::OleColor::translate(ole, palette()).value_or(QColor(Qt::black));
}

void Glimmet::applyColors()
{
    // The caption's background must match the panel's, or its opaque box would stand out from the
    // surface around it. The text label draws no background and needs the text colour alone.
    m_captionLabel->setBackColor(color(m_BackColor));
    m_captionLabel->setTextColor(color(m_ForeColor));
    m_textLabel->setTextColor(color(m_ForeColor));
}

void Glimmet::applyCaption()
{
    if (!m_caption.isEmpty()) {
        // The blanks widen the opaque label, so the border line breaks off a little before the
        // first letter and resumes a little after the last.
        m_captionLabel->setText(QLatin1Char(' ') + m_caption + QLatin1Char(' '));
        m_captionLabel->show();
    } else {
        m_captionLabel->hide();
    }
}

void Glimmet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), color(m_BackColor));
    // With a caption the frame starts 5 pixels lower, so its top line runs behind the caption
    // label instead of above it. The background fill still covers the whole control, including the
    // strip above the frame.
    QRect rc = rect();
    if (!m_caption.isEmpty())
        rc.setTop(rc.top() + 5);
    const QPalette& pal = palette();
    using E = nb::EdgePainter;
    // The left and top sides are drawn apart from the right and bottom ones so that each pair can
    // have its own edge. Styles 2 and 4 use this, with an inner edge for the first pair and an
    // outer one for the second.
    auto twoCalls = [&](int first, int second) {
        E::drawEdge(p, rc, first, E::BfLeft | E::BfTop, pal);
        E::drawEdge(p, rc, second, E::BfRight | E::BfBottom, pal);
    };
    switch (m_BorderStyle) {
    case 1: E::drawEdge(p, rc, E::BdrRaisedOuter, E::BfRect | E::BfMono, pal); break;
    case 2: twoCalls(E::BdrRaisedInner, E::BdrRaisedOuter); break;
    case 3: twoCalls(E::EdgeRaised, E::EdgeRaised); break;
    case 4: twoCalls(E::BdrSunkenInner, E::BdrSunkenOuter); break;
    case 5: twoCalls(E::EdgeSunken, E::EdgeSunken); break;
    case 6: twoCalls(E::EdgeEtched, E::EdgeEtched); break;
    case 7: twoCalls(E::EdgeBump, E::EdgeBump); break;
    default: break; // no border
    }
}

void Glimmet::resizeEvent(QResizeEvent* event)
{
    nb::Control::resizeEvent(event);
    onResize();
}

void Glimmet::onResize()
{
    // Without a size the layout would go negative; the text width W - 120, for one, would be -120
    // at width 0.
    if (width() <= 0 || height() <= 0)
        return;
    LayoutText();
    if (m_FloodType < 1 || m_FloodType == 5) {
        Flooder[0]->hide();
    } else {
        Flooder[0]->show();
        LayoutFlood();
    }
    if (m_FloodType == 5) {
        // Resizing moves the bars that exist and creates none, so the stacking order stays as
        // CreateFloodBars left it.
        SizeFloodBars();
        LayoutFlood();
    }
}

// Replacing the text is enough: the label's width comes from the panel, not from the text, and the
// label keeps its own alignment.
void Glimmet::onClockTimerTimeout() { m_textLabel->setText(currentTimeText()); }

void Glimmet::LayoutText()
{
    // Stopped on entry and started again in the clock branch alone, so a change to another text
    // type or to a flood ends the ticking, which would otherwise overwrite the new text.
    Timer.stop();
    const double W = scaleWidth();
    const double H = scaleHeight();
    const double th = textHeight(QStringLiteral("X"));
    if (m_FloodType <= 0) {
        m_textLabel->hide();
        QString text = m_text;
        if (m_TextType == 1) {
            text = currentDateText();
        } else if (m_TextType == 2) {
            text = currentTimeText();
            Timer.start();
        }
        m_textLabel->setText(text);
        // Leaves 60 twips free on both sides; a panel 2700 wide gets a label of 2580.
        m_textLabel->setWidthTwips(W - 120);
        // The value counts down the rows first, then across the columns: 5 gives column 1 and row
        // 2, centred at the bottom. With H 600 and a line height of 195 the top is then 600 - 60 -
        // 195 = 345. A value outside 0 to 8 leaves the label's place and alignment as they were.
        if (m_TextAlignment >= 0 && m_TextAlignment <= 8) {
            const int column = m_TextAlignment / 3;
            const int row = m_TextAlignment % 3;
            const double top = row == 0 ? 60 : row == 1 ? H / 2 - th / 2 : H - 60 - th;
            const Qt::Alignment h = column == 0 ? Qt::AlignLeft : column == 1 ? Qt::AlignHCenter : Qt::AlignRight;
            m_textLabel->setLeftTwips(60);
            m_textLabel->setTopTwips(top);
            m_textLabel->setAlignment(h | Qt::AlignTop);
        }
        m_textLabel->show();
        return;
    }
    // The bar meter shows no percentage, even with FloodShowPct set.
    if (!m_FloodShowPct || m_FloodType == 5) {
        m_textLabel->hide();
        return;
    }
    // The number conversion puts a blank where a minus sign would go.
    const QString text = (m_FloodPercent >= 0 ? QStringLiteral(" ") : QString()) +
                         QString::number(m_FloodPercent) + QLatin1Char('%');
    m_textLabel->setText(text);
    m_textLabel->show();
    m_textLabel->setTopTwips(H / 2 - th / 2);
    m_textLabel->setWidthTwips(textWidth(text));
    // Placed by the width of "100%" rather than of the current text, so the left edge stays put
    // while the percentage gains digits.
    m_textLabel->setLeftTwips(W / 2 - textWidth(QStringLiteral("100%")) / 2);
    m_textLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

void Glimmet::LayoutFlood()
{
    const double W = scaleWidth();
    const double H = scaleHeight();
    if (m_FloodType >= 1 && m_FloodType <= 4) {
        const QRectF r = FloodLayout::fill(m_FloodType, m_FloodPercent, W, H);
        Flooder[0]->setFillColor(m_FloodColor);
        Flooder[0]->setGeometryTwips(r.x(), r.y(), r.width(), r.height());
    } else if (m_FloodType == 5) {
        // Bars up to and including this index are lit: a result of 9 lights bars 0 to 9 and gives
        // the rest the background colour. A negative index would light none.
        const int last = FloodLayout::lastLitBar(m_FloodPercent);
        for (int i = 0; i < Flooder.size(); ++i)
            Flooder[i]->setFillColor(i <= last ? m_FloodColor : m_FloodBackColor);
    }
}

// Takes the width in pixels together with the twips per pixel, unlike the other layout helpers,
// which are given twips.
int Glimmet::barPitch() const { return FloodLayout::barPitch(width(), nb::Twips::perPixelX()); }

void Glimmet::CreateFloodBars()
{
    // Clearing first makes repeated calls end with exactly BarCount shapes, since the loop below
    // adds bars 1 and up to the one that remains.
    RemoveFloodBars();
    const int pitch = barPitch();
    const double H = scaleHeight();
    Flooder[0]->hide();
    Flooder[0]->setFillColor(m_FloodBackColor);
    const QRectF b0 = FloodLayout::bar(0, pitch, H);
    Flooder[0]->setGeometryTwips(b0.x(), b0.y(), b0.width(), b0.height());
    for (int i = 1; i < FloodLayout::BarCount; ++i) {
        auto* bar = new FloodShape(this);
        bar->hide();
        bar->setFillColor(m_FloodBackColor);
        const QRectF r = FloodLayout::bar(i, pitch, H);
        bar->setGeometryTwips(r.x(), r.y(), r.width(), r.height());
        Flooder.append(bar);
    }
    for (FloodShape* s : Flooder)
        s->show();
    // New child widgets are stacked on top of their siblings, so the fresh bars would cover the
    // caption and the host's controls. The caption is raised above the bars first, and then the
    // whole group is lowered with that order kept.
    m_captionLabel->raise();
    LowerElementsBelowHostControls();
}

void Glimmet::LowerElementsBelowHostControls()
{
    // The panel's own elements are part of its surface: the host's controls
    // placed inside lie over all of them. Lowered top first, so they keep
    // their order among themselves.
    QList<QWidget*> own;
    // children() runs from bottom to top in stacking order, and lower() changes that list, so the
    // panel's own widgets are gathered before any is moved.
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && (w == m_textLabel || w == m_captionLabel || Flooder.contains(w)))
            own.append(w);
    }
    // Each lowered widget goes beneath all the others. For A, B, C from bottom to top, lowering C,
    // then B, then A ends with A, B, C again, now under the host's controls.
    for (auto it = own.crbegin(); it != own.crend(); ++it)
        (*it)->lower();
}

void Glimmet::SizeFloodBars()
{
    const int pitch = barPitch();
    const double H = scaleHeight();
    for (FloodShape* s : Flooder)
        s->hide();
    const QRectF b0 = FloodLayout::bar(0, pitch, H);
    // Bar 0 keeps its left and top and takes just the new size; the others get their full
    // rectangle, because their left edges depend on the pitch.
    Flooder[0]->setGeometryTwips(Flooder[0]->leftTwips(), Flooder[0]->topTwips(), b0.width(), b0.height());
    for (int i = 1; i < Flooder.size(); ++i) {
        const QRectF r = FloodLayout::bar(i, pitch, H);
        Flooder[i]->setGeometryTwips(r.x(), r.y(), r.width(), r.height());
    }
    for (FloodShape* s : Flooder)
        s->show();
}

void Glimmet::RemoveFloodBars()
{
    // Bar 0 is spared for reuse as the single fill. The pointer leaves the list before the shape
    // is deleted, and deleting a child also takes it off its parent's list, so nothing deletes it
    // twice.
    while (Flooder.size() > 1)
        delete Flooder.takeLast();
}
