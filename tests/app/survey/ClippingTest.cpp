// Every window of the program at the resolution of the run (96 or 144 DPI,
// DejaVu Sans as on Debian), under a window manager:
// no label, button, check box or caption is narrower or lower than its text
// needs, and no text touches a neighbouring control. Screenshots of every
// window go to the test output.
#include "app/program/ProgramIcons.h"
#include "tests/app/survey/WindowSurvey.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QSvgRenderer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class WindowManager
{
public:
    WindowManager()
    {
        m_p.setProgram(QStringLiteral("openbox"));
        m_p.setArguments({QStringLiteral("--sm-disable")});
        m_p.setProcessChannelMode(QProcess::ForwardedChannels);
        m_p.start();
        m_p.waitForStarted(5000);
        QTest::qWait(500);
    }
    ~WindowManager()
    {
        m_p.terminate();
        if (!m_p.waitForFinished(3000))
            m_p.kill();
    }

private:
    QProcess m_p;
};

QString plain(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text;
}

// Where the control's text is drawn, in its parent's coordinates, and the
// size the control needs for it; false for controls without text.
bool textExtent(QWidget* w, QRect& ink, QSize& needed)
{
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text().trimmed().isEmpty() || !l->pixmap().isNull())
            return false;
        const QRect area = l->contentsRect();
        QSize text = l->sizeHint() - QSize(2 * l->frameWidth(), 2 * l->frameWidth());
        if (l->wordWrap()) {
            const int h = l->heightForWidth(l->width());
            needed = QSize(l->minimumSizeHint().width(), h > 0 ? h : l->sizeHint().height());
            text = QSize(area.width(), needed.height() - 2 * l->frameWidth());
        } else {
            needed = l->sizeHint();
        }
        ink = QStyle::alignedRect(l->layoutDirection(), l->alignment(), text.boundedTo(area.size()), area);
        ink.translate(l->pos());
        return true;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (b->text().trimmed().isEmpty())
            return false;
        const QFontMetrics fm(b->font());
        if (qobject_cast<QPushButton*>(b)) {
            // The caption and the style's own padding; the style's minimum
            // width for dialog buttons does not count.
            const int pad = 2 * b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
            needed = QSize(fm.horizontalAdvance(plain(b->text())) + pad, fm.height() + 4);
            ink = QRect(b->pos(), b->size());
        } else {
            // Check box and option button: the box, the gap and the caption
            // in a row as high as the caption's line.
            needed = QSize(b->sizeHint().width(), fm.height());
            ink = QRect(b->pos(), QSize(b->sizeHint().width(), b->height()).boundedTo(b->size()));
        }
        return true;
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        if (g->title().isEmpty())
            return false;
        const QFontMetrics fm(g->font());
        needed = QSize(fm.horizontalAdvance(plain(g->title())) + 16, fm.height());
        ink = QRect(g->pos(), QSize(needed.width(), fm.height()));
        return true;
    }
    return false;
}

QString describe(QWidget* w)
{
    QString text;
    if (auto* l = qobject_cast<QLabel*>(w))
        text = l->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        text = b->text();
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        text = g->title();
    return QStringLiteral("%1 \"%2\"").arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                                      : w->objectName(),
                                           text.left(40));
}

QStringList inspect(QWidget* top)
{
    QStringList problems;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow())
            continue;
        QRect ink;
        QSize needed;
        if (!textExtent(w, ink, needed))
            continue;
        if (needed.width() > w->width() || needed.height() > w->height())
            problems << QStringLiteral("%1 is clipped: needs %2x%3, has %4x%5")
                            .arg(describe(w))
                            .arg(needed.width())
                            .arg(needed.height())
                            .arg(w->width())
                            .arg(w->height());
        const QRect parentArea = w->parentWidget()->rect();
        if (!parentArea.contains(ink))
            problems << QStringLiteral("%1 runs out of its frame").arg(describe(w));
        for (QObject* o : w->parentWidget()->children()) {
            auto* other = qobject_cast<QWidget*>(o);
            if (!other || other == w || !other->isVisible() || other->isWindow())
                continue;
            // A label without text or picture draws nothing to touch.
            if (auto* l = qobject_cast<QLabel*>(other); l && l->text().isEmpty() && l->pixmap().isNull())
                continue;
            // A frame drawn around the control is not a neighbour.
            if (other->geometry().contains(w->geometry()) || w->geometry().contains(other->geometry()))
                continue;
            // Next to another text, what counts is where that text is drawn.
            QRect otherInk;
            QSize otherNeeded;
            const QRect near = textExtent(other, otherInk, otherNeeded) ? otherInk : other->geometry();
            if (ink.adjusted(-1, 0, 1, 0).intersects(near))
                problems << QStringLiteral("%1 touches %2").arg(describe(w), describe(other));
        }
    }
    return problems;
}

TEST(Clipping, NoTextIsCutOrTouchesItsNeighbour)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through with-xvfb.sh";
    // 144 DPI is the 96 DPI layout scaled by 1.5 (QT_SCALE_FACTOR), as a
    // high-resolution desktop runs it: fonts are drawn and measured at the
    // scaled size, so a text that fits only by rounding at 96 shows here.
    const int dpi = qEnvironmentVariableIntValue("NB_SURVEY_DPI");
    ASSERT_TRUE(dpi == 96 || dpi == 144) << "run with NB_SURVEY_DPI 96 or 144";
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(qRound(screen->logicalDotsPerInch() * screen->devicePixelRatio()), dpi);
    ASSERT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("DejaVu Sans"));
    WindowManager wm;
    WindowSurvey survey;
    ASSERT_TRUE(survey.start());
    const QString shots = nbtest::outputDir(QStringLiteral("clipping-%1dpi").arg(dpi));
    for (WindowSurvey::Window& w : survey.windows()) {
        SCOPED_TRACE(w.key.toStdString());
        QWidget* top = w.open();
        ASSERT_NE(top, nullptr) << "the window did not open";
        QGuiApplication::primaryScreen()->grabWindow(0).save(shots + u'/' + w.key + QStringLiteral(".png"));
        const QStringList problems = inspect(top);
        EXPECT_TRUE(problems.isEmpty()) << w.key.toStdString() << ":\n  "
                                        << problems.join(QStringLiteral("\n  ")).toStdString();
        w.close();
        settleWindows(100);
    }
}

// The banner pictures' texts, laid out by the same renderer that draws them
// (DejaVu Sans at the run's resolution), stay inside the area they are drawn
// on, clear of its edge.
TEST(Clipping, BannerTextFitsItsPicture)
{
    struct Case {
        const char* file;
        const char* text;
        QRectF area; // what the text is drawn on, in the picture's units
        qreal margin;
    };
    const Case cases[] = {
        {"about-logo.svg", "title", QRectF(1, 1, 126, 45), 4},
        {"about-logo.svg", "subtitle", QRectF(1, 1, 126, 45), 4},
        {"splash.svg", "title", QRectF(0, 0, 310, 150), 8},
        {"splash.svg", "subtitle", QRectF(0, 0, 310, 150), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.text);
        QSvgRenderer svg(ProgramIcons::path(QString::fromLatin1(c.file)));
        ASSERT_TRUE(svg.isValid());
        ASSERT_TRUE(svg.elementExists(QString::fromLatin1(c.text)));
        const QRectF ink = svg.transformForElement(QString::fromLatin1(c.text))
                               .mapRect(svg.boundsOnElement(QString::fromLatin1(c.text)));
        ASSERT_GT(ink.width(), 0);
        const QRectF inside = c.area.adjusted(c.margin, c.margin, -c.margin, -c.margin);
        EXPECT_TRUE(inside.contains(ink)) << "the text takes " << ink.left() << ".." << ink.right() << " x "
                                          << ink.top() << ".." << ink.bottom() << ", room is " << inside.left()
                                          << ".." << inside.right() << " x " << inside.top() << ".."
                                          << inside.bottom();
    }
}

// Every tray picture at the sizes tray hosts ask for: drawn for that size
// (not a smaller picture scaled up) and whole, with its outermost pixels
// left clear so no part of the drawing is cut by the icon's edge.
TEST(Clipping, TrayPicturesAreDrawnWholeAtEveryTraySize)
{
    const char* const names[] = {"idle", "checking", "new mail", "online", "offline"};
    for (int index = 0; index < 5; ++index) {
        const QIcon icon = ProgramIcons::tray(index);
        for (int size : {16, 22, 24, 32, 48}) {
            SCOPED_TRACE(std::string(names[index]) + " at " + std::to_string(size) + " px");
            const QImage got = icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(got.size(), QSize(size, size));
            QStringList cut;
            int maxAlpha = 0;
            for (int i = 0; i < size; ++i) {
                const std::pair<QPoint, const char*> edge[] = {
                    {{i, 0}, "top"}, {{i, size - 1}, "bottom"}, {{0, i}, "left"}, {{size - 1, i}, "right"}};
                for (const auto& [pt, side] : edge)
                    if (qAlpha(got.pixel(pt)) > 0 && !cut.contains(QString::fromLatin1(side)))
                        cut << QString::fromLatin1(side);
            }
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    maxAlpha = std::max(maxAlpha, qAlpha(got.pixel(x, y)));
            EXPECT_TRUE(cut.isEmpty()) << "the drawing reaches the " << cut.join(QStringLiteral(", ")).toStdString()
                                       << " edge";
            EXPECT_EQ(maxAlpha, 255) << "nothing solid is drawn";
            // Sharp: the same as the vector drawing rendered straight at this size.
            QImage direct(size, size, QImage::Format_ARGB32_Premultiplied);
            direct.fill(Qt::transparent);
            {
                QPainter p(&direct);
                QSvgRenderer(ProgramIcons::path(QStringLiteral("tray-%1.svg")
                                                    .arg(QString::fromLatin1(names[index]).remove(u' '))))
                    .render(&p);
            }
            direct = direct.convertToFormat(QImage::Format_ARGB32);
            int worst = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const QRgb a = got.pixel(x, y), b = direct.pixel(x, y);
                    worst = std::max({worst, std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                                      std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                }
            EXPECT_LE(worst, 8) << "the tray picture is not drawn for " << size << " px";
        }
    }
}

} // namespace
