// Pictures of the shipped characters for people to judge by eye: idle,
// speaking with the balloon, twice the size, and a sheet of every animation.
#include "AgentFixture.h"

#include "platform/agent/CharacterManifest.h"
#include "platform/agent/CharacterWindow.h"
#include "platform/agent/FrameRenderer.h"
#include "platform/agent/WordBalloon.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>

using namespace nbtest;

namespace {

// The desktop as a viewer would see it: a plain background with the
// character's and the balloon's windows composed over it.
QImage desktop(const QList<QWidget*>& windows, QRect area)
{
    QImage img(area.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(58, 110, 165));
    QPainter p(&img);
    // Windows are painted in list order, so a balloon listed after its character lies on top;
    // hidden ones are left out. Screen positions become picture positions by taking off the area's
    // corner: a window at (200, 300) in an area starting at (100, 120) lands at (100, 180).
    for (QWidget* w : windows)
        if (w->isVisible())
            p.drawPixmap(w->geometry().topLeft() - area.topLeft(), w->grab());
    return img;
}

void sheet(const QString& folder, const QString& file)
{
    nb::CharacterManifest m;
    QString error;
    // A failed assertion returns from this helper only; the calling test goes on to its next
    // statement.
    ASSERT_TRUE(m.read(folder, &error)) << error.toStdString();
    nb::FrameRenderer r(m);
    const int cell = 96, cols = 10;
    int rows = 0;
    // Rounds up to whole rows of ten: 23 frames give (23 + 9) / 10 = 3 rows. The drawing loop
    // below advances by the same formula, so the two must stay alike or the sheet is cut off.
    for (const auto& a : m.animations)
        rows += int((a.frames.size() + cols - 1) / cols);
    QImage img(cols * cell + 130, rows * cell, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    int row = 0;
    for (int ai = 0; ai < m.animations.size(); ++ai) {
        const auto& a = m.animations[ai];
        p.drawText(QRect(4, row * cell, 124, cell), Qt::AlignVCenter, a.name);
        // Frame 13 goes to column 3 of the animation's second row, at x = 130 + 3 * 96 = 418. The
        // first 130 pixels are kept for the name.
        for (int fi = 0; fi < a.frames.size(); ++fi)
            p.drawImage(130 + (fi % cols) * cell, (row + fi / cols) * cell, r.image(ai, fi, QSize(cell, cell)));
        row += int((a.frames.size() + cols - 1) / cols);
    }
    p.end();
    img.save(file);
}

} // namespace

TEST_F(AgentTest, WritesPicturesOfTheCharacters)
{
    quiet();
    const QString out = outputDir(QStringLiteral("agent"));
    for (const QString& folder : {QStringLiteral("nimby"), QStringLiteral("pell")}) {
        sheet(QDir(shippedCharacters()).filePath(folder), QDir(out).filePath(folder + "-animations.png"));
        agent->Characters().Load(folder, QDir(shippedCharacters()).filePath(folder));
        auto& c = dynamic_cast<nb::DesktopCharacter&>(agent->Characters().Item(folder));
        c.MoveTo(200, 300);
        c.Show();
        ASSERT_TRUE(waitFor([&] { return log->events.contains("IdleStart " + folder); }));
        const QRect area(100, 120, 360, 330);
        desktop({c.window()}, area).save(QDir(out).filePath(folder + "-idle.png"));

        c.Speak(QStringLiteral("You have 3 new messages! The first one is from Ann, about the picnic."));
        // The picture needs a balloon with some text in it, so this waits until more than 20
        // characters are shown, not for the end of the speech.
        ASSERT_TRUE(waitFor([&] { return c.balloon()->isVisible() && c.balloon()->shownText().size() > 20; }));
        desktop({c.window(), c.balloon()}, area).save(QDir(out).filePath(folder + "-speaking.png"));
        c.Stop();

        c.setWidth(256);
        c.setHeight(256);
        c.Play(QStringLiteral("Congratulate"));
        QTest::qWait(400);
        // At (200, 300) and 256 pixels a side the character reaches to (456, 556). This area ends
        // at (480, 580) and so holds all of it, which the smaller area above would not.
        desktop({c.window()}, QRect(150, 250, 330, 330)).save(QDir(out).filePath(folder + "-double.png"));
        c.Stop();
        agent->Characters().Unload(folder);
    }
    SUCCEED() << "pictures in " << out.toStdString();
}
