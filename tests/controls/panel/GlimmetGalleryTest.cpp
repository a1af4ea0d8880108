// Writes pictures of every border style, text position, fill and the meter
// to the test output, for people to judge the look.
#include "controls/panel/Glimmet.h"
#include "controls/panel/PanelAboutBox.h"
#include "tests/support/EdgeColours.h"
#include "tests/support/TestSupport.h"
#include <QDir>
#include <QGridLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Places a panel in a grid of 200 x 60 pixel cells, which leaves 10 pixels between neighbours. The
// page is the parent and deletes the panel.
Glimmet* addPanel(QWidget* page, int col, int row)
{
    auto* p = new Glimmet(page);
    p->InitProperties();
    p->setGeometry(10 + col * 200, 10 + row * 60, 190, 50);
    return p;
}

} // namespace

// Fills one page with all the looks, saves it as a picture, then probes three frames in that same
// picture. The probes depend on the positions given here, so moving the first column means
// changing them too.
TEST(GlimmetGallery, WritesTheLooksAsPictures)
{
    QWidget page;
    page.resize(820, 560);
    page.setAutoFillBackground(true);
    page.setPalette(nbtest::edgePalette(page.palette()));
    using namespace nbtest::EdgeColours;
    const char* styles[] = {"No Border", "Single", "Thin Raised", "Thick Raised", "Thin Inset", "Thick Inset", "Etched",
                            "Bump"};
    // Each style appears twice, once with a text and once with a caption. The names are indexed by
    // style value and serve again in the failure messages below.
    for (int s = 0; s < 8; ++s) {
        Glimmet* p = addPanel(&page, 0, s);
        p->putBorderStyle(int16_t(s));
        p->putText(QString::fromLatin1(styles[s]));
        Glimmet* c = addPanel(&page, 1, s);
        c->putBorderStyle(int16_t(s));
        c->putCaption(QString::fromLatin1(styles[s]));
        c->putText(QString());
    }
    const char* positions[] = {"LeftTop",  "LeftMiddle",  "LeftBottom",  "CenterTop", "CenterMiddle",
                               "CenterBottom", "RightTop", "RightMiddle", "RightBottom"};
    for (int a = 0; a < 9; ++a) {
        Glimmet* p = new Glimmet(&page);
        p->InitProperties();
        // The alignment value gives the cell: a / 3 is the column and a % 3 the row. CenterBottom
        // is 5, so it goes to column 1, row 2, at (545, 160).
        p->setGeometry(410 + (a / 3) * 135, 10 + (a % 3) * 75, 130, 70);
        p->putBorderStyle(5);
        p->putTextAlignment(int16_t(a));
        p->putText(QString::fromLatin1(positions[a]));
    }
    for (int f = 1; f <= 4; ++f) {
        Glimmet* p = new Glimmet(&page);
        p->InitProperties();
        // The four fill directions form a 2 x 2 block, at 20, 40, 60 and 80 percent.
        p->setGeometry(410 + ((f - 1) % 2) * 205, 240 + ((f - 1) / 2) * 60, 200, 50);
        p->putBorderStyle(4);
        p->putFloodShowPct(true);
        p->putFloodType(int16_t(f));
        p->putFloodPercent(int16_t(f * 20));
    }
    for (int m = 0; m < 4; ++m) {
        Glimmet* p = new Glimmet(&page);
        p->InitProperties();
        p->setGeometry(410 + (m % 2) * 205, 370 + (m / 2) * 60, 200, 50);
        p->putBorderStyle(5);
        p->putFloodType(5);
        // Gives 1, 34, 67 and 100 percent, from no bar lit to all twenty.
        p->putFloodPercent(int16_t(m * 33 + 1));
        p->putFloodBackColor(0x808080);
    }
    Glimmet* date = addPanel(&page, 2, 8);
    // Replaces the grid cell given by addPanel, so the column and row passed there have no effect.
    // The date and time make the picture differ from run to run.
    date->setGeometry(410, 495, 200, 50);
    date->putTextType(1);
    date->putCaption(QStringLiteral("Current Date"));
    Glimmet* time = addPanel(&page, 3, 8);
    time->setGeometry(615, 495, 200, 50);
    time->putTextType(2);
    time->putCaption(QStringLiteral("Current Time"));
    page.show();

    const QString file = QDir(nbtest::outputDir(QStringLiteral("panel"))).filePath(QStringLiteral("gallery.png"));
    const QImage shot = page.grab().toImage();
    // A failed save is reported, but the probes still run because they read the image in memory.
    EXPECT_TRUE(shot.save(file));

    // The frames of the first column (text panels at 10 + 60 * style, 190 x 50),
    // probed where no text lies: half way down the left and right edges, and
    // at a tenth of the width along the top and bottom edges.
    struct Lines {
        int style;
        QColor leftOuter, leftInner, rightOuter, rightInner;
    };
    const Lines cases[] = {
        {1, DarkShadow, Face, DarkShadow, Face},        // Single: a flat frame
        {3, Light3D, Highlight, DarkShadow, Shadow},    // Thick Raised
        {5, Shadow, DarkShadow, Highlight, Light3D},    // Thick Inset
    };
    for (const Lines& l : cases) {
        // Matches the row step in addPanel: style 5 starts at y = 310.
        const int top = 10 + l.style * 60;
        auto at = [&](int x, int y) { return shot.pixelColor(10 + x, top + y); };
        const char* name = styles[l.style];
        EXPECT_EQ(at(0, 25), l.leftOuter) << name << " left outer";
        EXPECT_EQ(at(1, 25), l.leftInner) << name << " left inner";
        EXPECT_EQ(at(19, 0), l.leftOuter) << name << " top outer";
        EXPECT_EQ(at(19, 1), l.leftInner) << name << " top inner";
        EXPECT_EQ(at(189, 25), l.rightOuter) << name << " right outer";
        EXPECT_EQ(at(188, 25), l.rightInner) << name << " right inner";
        EXPECT_EQ(at(19, 49), l.rightOuter) << name << " bottom outer";
        EXPECT_EQ(at(19, 48), l.rightInner) << name << " bottom inner";
        // Four pixels in is past the two-pixel frame and still left of the centred text.
        EXPECT_EQ(at(4, 25), Face) << name << " inside";
    }
}

TEST(GlimmetGallery, WritesTheAboutBoxAsAPicture)
{
    PanelAboutBox box;
    box.show();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About GlimmetControl"));
    const QString file = QDir(nbtest::outputDir(QStringLiteral("panel"))).filePath(QStringLiteral("about.png"));
    const QImage img = box.grab().toImage();
    EXPECT_TRUE(img.save(file));
    // The etched separator: grey at 2430 twips, white just below.
    EXPECT_EQ(img.pixel(100, 162), qRgb(0x80, 0x80, 0x80));
    EXPECT_EQ(img.pixel(100, 163), qRgb(0xFF, 0xFF, 0xFF));
}
