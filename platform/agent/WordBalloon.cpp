/*
 * Lays a text out once, then uncovers it by character count in a rounded window whose tail points
 * at a character's rectangle. begin() builds the line layout and sizes the window from it, place()
 * picks the side and the tail, and outline() turns those into the one path used for both the
 * window mask and the painting. After that reveal() only moves m_shown and repaints, with
 * paintEvent() scrolling and clipping the finished layout. finish() shows the rest and starts the
 * timer that hides the window.
 */
#include "platform/agent/WordBalloon.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <cmath>

namespace nb {

namespace {
constexpr int kPad = 10;
constexpr int kTail = 14;
constexpr int kMaxTextWidth = 260;
constexpr int kMaxLines = 6;
constexpr qreal kPenWidth = 1.2;
} // namespace

WordBalloon::WordBalloon(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("WordBalloon"));
    m_closer.setSingleShot(true);
    m_closer.setInterval(1200);
    connect(&m_closer, &QTimer::timeout, this, &WordBalloon::closeNow);
}

void WordBalloon::begin(const QString& text, const QFont& font, const QRect& character)
{
    // A close still pending from the previous text would otherwise hide this one up to 1200 ms
    // after it appears.
    m_closer.stop();
    m_text = text;
    m_shown = 0;
    setFont(font);
    const QFontMetrics fm(font);
    m_layout.clearLayout();
    m_layout.setText(text);
    m_layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout.setTextOption(option);
    m_layout.setCacheEnabled(true);
    int height = 0, width = 0;
    m_layout.beginLayout();
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLineWidth(kMaxTextWidth);
        line.setPosition(QPointF(0, height));
        height += fm.lineSpacing();
        width = qMax(width, int(std::ceil(line.naturalTextWidth())));
    }
    m_layout.endLayout();
    // A long text scrolls inside a few lines rather than making a balloon
    // taller than the screen.
    m_textRect = QRect(kPad, kPad, qMax(width, 40), qBound(fm.lineSpacing(), height, kMaxLines * fm.lineSpacing()));
    // Must come before place(), which reads width() and height(). Text 100 wide and 16 high gives
    // a window of 120 by 50: padding on both sides, plus 14 for the tail.
    resize(m_textRect.width() + 2 * kPad, m_textRect.height() + 2 * kPad + kTail);
    place(character);
    show();
    raise();
    update();
}

void WordBalloon::place(const QRect& character)
{
    QScreen* screen = QGuiApplication::screenAt(character.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    int x = character.center().x() - width() / 2;
    int y = character.top() - height();
    m_tailDown = true;
    if (y < avail.top()) { // no room above: below the character, tail up
        y = character.bottom() + 1;
        m_tailDown = false;
    }
    // The inner qMax keeps the upper limit from falling below the lower one when the balloon is
    // wider than the screen; the left edge then wins.
    x = qBound(avail.left(), x, qMax(avail.left(), avail.right() - width() + 1));
    y = qBound(avail.top(), y, qMax(avail.top(), avail.bottom() - height() + 1));
    // Measured from the clamped x, so the tail still aims at the character when the balloon was
    // pushed in from a screen edge. The limit of 24 keeps the tail's base, 8 to either side, clear
    // of the rounded corners; the 40 pixel minimum text width keeps the limits in order (24 to 36
    // at the narrowest).
    m_tailX = qBound(kPad + kTail, character.center().x() - x, width() - kPad - kTail);
    move(x, y);
    // The window's shape is the balloon's, as the character's window is the
    // character's: without a compositor an X server shows a translucent
    // window's clear pixels as an opaque (black) box.
    // (The offscreen platform has no window shapes.)
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        QPainterPathStroker pen;
        pen.setWidth(kPenWidth + 1.0); // the pen's half beyond the outline, and its antialiased rim
        const QPainterPath path = outline();
        const QRegion shape(pen.createStroke(path).united(path).toFillPolygon().toPolygon(), Qt::WindingFill);
        if (shape != m_shape) {
            m_shape = shape;
            setMask(shape);
        }
    }
}

QPainterPath WordBalloon::outline() const
{
    const int bodyTop = m_tailDown ? 0 : kTail;
    const QRectF body(0.5, bodyTop + 0.5, width() - 1.0, height() - kTail - 1.0);
    QPainterPath path;
    path.addRoundedRect(body, 10, 10);
    QPainterPath tail;
    if (m_tailDown) {
        // The base sits one pixel inside the body, so the union below yields a single outline with
        // no line across the joint.
        tail.moveTo(m_tailX - 8, body.bottom() - 1);
        tail.lineTo(m_tailX, height() - 1);
        tail.lineTo(m_tailX + 8, body.bottom() - 1);
    } else {
        tail.moveTo(m_tailX - 8, body.top() + 1);
        tail.lineTo(m_tailX, 0);
        tail.lineTo(m_tailX + 8, body.top() + 1);
    }
    tail.closeSubpath();
    return path.united(tail);
}

void WordBalloon::follow(const QRect& character)
{
    // A hidden balloon needs no move, as begin() places it afresh.
    if (isVisible())
        place(character);
}

void WordBalloon::reveal(int upTo)
{
    // upTo is a count of characters from the start, not an index.
    upTo = qBound(0, upTo, int(m_text.size()));
    if (upTo == m_shown)
        return;
    m_shown = upTo;
    update();
}

void WordBalloon::finish()
{
    reveal(int(m_text.size()));
    m_closer.start();
}

void WordBalloon::closeNow()
{
    m_closer.stop();
    hide();
}

void WordBalloon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Source mode replaces the old pixels with clear ones; blending a transparent colour over them
    // would change nothing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const int bodyTop = m_tailDown ? 0 : kTail;
    p.setPen(QPen(QColor(40, 40, 60), kPenWidth));
    p.setBrush(QColor(255, 255, 225));
    p.drawPath(outline());
    p.setPen(QColor(20, 20, 30));
    const QRect box = m_textRect.translated(0, bodyTop);
    if (m_shown <= 0)
        return;
    // The newest words stay in sight.
    const int needed = lineBottom(m_shown - 1);
    // With a box 96 high and the last revealed line ending at 128, the text moves up by 32.
    const int scroll = qMax(0, needed - box.height());
    p.setClipRect(box);
    for (int i = 0; i < m_layout.lineCount(); ++i) {
        const QTextLine line = m_layout.lineAt(i);
        if (line.textStart() >= m_shown)
            break;
        // The same for each line, since draw() adds the line's own position.
        const QPointF at(box.left(), box.top() - scroll);
        if (line.y() + line.height() - scroll < 0)
            continue; // scrolled out
        // A line starting at 30 with 20 characters is partial at m_shown 42: it is clipped where
        // character 42 begins.
        const bool partial = line.textStart() + line.textLength() > m_shown;
        p.save();
        if (partial) // only the words reached so far
            p.setClipRect(QRectF(box.left(), box.top(), line.cursorToX(m_shown), box.height()), Qt::IntersectClip);
        line.draw(&p, at);
        p.restore();
    }
}

int WordBalloon::lineBottom(int position) const
{
    const QTextLine line = m_layout.lineForTextPosition(qBound(0, position, int(m_text.size())));
    return line.isValid() ? int(std::ceil(line.y() + line.height())) : 0;
}

} // namespace nb
