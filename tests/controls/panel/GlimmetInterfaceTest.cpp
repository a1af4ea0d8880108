#include "GlimmetFixture.h"
#include "controls/panel/GlimmetDispId.h"
#include "controls/panel/GlimmetEnums.h"
#include "runtime/values/RuntimeError.h"
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTime>
#include <QTimer>

using Id = GlimmetDispId;

TEST_F(GlimmetFixture, ANewInstanceHasTheDocumentedDefaultsAndSize)
{
    newInstance();
    EXPECT_EQ(panel->getProperty(Id::BorderStyle).toInt(), 2);
    EXPECT_EQ(panel->getProperty(Id::TextAlignment).toInt(), 4);
    EXPECT_EQ(panel->getProperty(Id::Text).toString(), QStringLiteral("Glimmet"));
    EXPECT_EQ(panel->getProperty(Id::FloodType).toInt(), 0);
    // The colours are read as unsigned because values with the top bit set don't fit a signed int.
    // They come back as the stored number, not as a resolved colour.
    EXPECT_EQ(panel->getProperty(Id::FloodColor).toUInt(), 0x8000000Du);
    EXPECT_EQ(panel->getProperty(Id::FloodBackColor).toUInt(), 0x8000000Fu);
    EXPECT_EQ(panel->getProperty(Id::BackColor).toUInt(), 0x8000000Fu);
    EXPECT_EQ(panel->getProperty(Id::ForeColor).toUInt(), 0x80000012u);
    EXPECT_TRUE(panel->getProperty(Id::Enabled).toBool());
    EXPECT_EQ(panel->size(), QSize(180, 40)); // 2700 x 600 twips
    // Setting the defaults must not look like a change made by the user of the panel.
    EXPECT_TRUE(notices.isEmpty());
}

// Before the host gives it any state, the panel shows its labels with the
// texts they are created with.
TEST_F(GlimmetFixture, TheLabelsStartWithTheirCreationTexts)
{
    EXPECT_EQ(panel->textLabel()->text(), QStringLiteral("lblText"));
    EXPECT_EQ(panel->captionLabel()->text(), QStringLiteral("lblCaption"));
}

TEST_F(GlimmetFixture, TheEnumerationsCarryTheirTypeLibraryNames)
{
    EXPECT_EQ(GlimmetEnums::memberName(QmBorderStyles::NoBorder), QStringLiteral("No Border"));
    EXPECT_EQ(GlimmetEnums::memberName(QmBorderStyles::ThickInset), QStringLiteral("Thick Inset"));
    EXPECT_EQ(GlimmetEnums::memberName(TextAlign::RightBottom), QStringLiteral("RightBottom"));
    EXPECT_EQ(GlimmetEnums::memberName(TextTypes::CurrentDate), QStringLiteral("Current Date"));
    EXPECT_EQ(GlimmetEnums::memberName(FloodTypes::Windows95), QStringLiteral("Windows95"));
    // Bump, 7, is the last border style, so 8 has no name and gives an empty string.
    EXPECT_EQ(GlimmetEnums::memberName(QmBorderStyles(8)), QString());
}

// One put through the generic interface. readBack is separate from value because a put may change
// what it stores, as FloodPercent does.
struct PutCase {
    nb::DispId id;
    const char* name;
    QVariant value;
    QVariant readBack;
};

class GlimmetPut : public GlimmetFixture, public ::testing::WithParamInterface<PutCase> {};

TEST_P(GlimmetPut, EveryPutStoresAndEndsWithAChangeNotice)
{
    newInstance();
    const PutCase& c = GetParam();
    panel->putProperty(c.id, c.value);
    EXPECT_EQ(panel->getProperty(c.id), c.readBack) << c.name;
    // Comparing the whole list means that a second notice, or one for another property, also
    // fails.
    EXPECT_EQ(notices, QStringList{QString::fromLatin1(c.name)});
    // The name is looked up in lower case to show that case doesn't matter.
    EXPECT_EQ(panel->idOfName(QString::fromLatin1(c.name).toLower()), c.id);
}

// Out-of-range enumeration values such as BorderStyle 99 and FloodType -4 are stored as they are,
// while FloodPercent is limited to 0 to 100: -5 becomes 0 and 250 becomes 100.
INSTANTIATE_TEST_SUITE_P(
    Table, GlimmetPut,
    ::testing::Values(PutCase{Id::BorderStyle, "BorderStyle", 6, 6}, PutCase{Id::BorderStyle, "BorderStyle", 99, 99},
                      PutCase{Id::Enabled, "Enabled", false, false},
                      PutCase{Id::Caption, "Caption", QStringLiteral("POP3 Server Setup"),
                              QStringLiteral("POP3 Server Setup")},
                      PutCase{Id::Text, "Text", QStringLiteral("abc"), QStringLiteral("abc")},
                      PutCase{Id::TextAlignment, "TextAlignment", 8, 8}, PutCase{Id::TextType, "TextType", 1, 1},
                      PutCase{Id::FloodShowPct, "FloodShowPct", true, true},
                      PutCase{Id::FloodType, "FloodType", 3, 3}, PutCase{Id::FloodType, "FloodType", -4, -4},
                      PutCase{Id::FloodPercent, "FloodPercent", 42, QVariant::fromValue<qint16>(42)},
                      PutCase{Id::FloodPercent, "FloodPercent", -5, QVariant::fromValue<qint16>(0)},
                      PutCase{Id::FloodPercent, "FloodPercent", 250, QVariant::fromValue<qint16>(100)},
                      PutCase{Id::FloodColor, "FloodColor", 0xFF, 0xFFu},
                      PutCase{Id::FloodBackColor, "FloodBackColor", 0xFF00, 0xFF00u},
                      PutCase{Id::BackColor, "BackColor", 0xFFFFFF, 0xFFFFFFu},
                      PutCase{Id::ForeColor, "ForeColor", uint(0x80000008u), uint(0x80000008u)}));

class GlimmetOverflow : public GlimmetFixture, public ::testing::WithParamInterface<nb::DispId> {};

// The range check comes before anything else in the put, so a refused value neither changes the
// property nor sends a notice. For FloodPercent it also comes before the limiting: 250 is cut to
// 100, but 32768 is an error.
TEST_P(GlimmetOverflow, SixteenBitPutsRefuseWiderValuesWithTheOverflowError)
{
    newInstance();
    const QVariant before = panel->getProperty(GetParam());
    // The first two lie one step outside the range -32768 to 32767, and the third arrives as a
    // floating-point value.
    for (const QVariant& v : {QVariant(32768), QVariant(-32769), QVariant(1e6)}) {
        try {
            panel->putProperty(GetParam(), v);
            ADD_FAILURE() << "accepted " << v.toString().toStdString();
        } catch (const nb::RuntimeError& e) {
            EXPECT_EQ(e.Number, nb::RuntimeError::Overflow);
        }
    }
    EXPECT_EQ(panel->getProperty(GetParam()), before);
    EXPECT_TRUE(notices.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, GlimmetOverflow,
                         ::testing::Values(Id::BorderStyle, Id::TextAlignment, Id::TextType, Id::FloodType,
                                           Id::FloodPercent));

TEST_F(GlimmetFixture, TheCaptionShowsWithABlankOnEachSideAndHidesWhenEmpty)
{
    newInstance();
    panel->putCaption(QStringLiteral("POP3 Server Setup"));
    EXPECT_TRUE(panel->captionLabel()->isVisible());
    // The blanks belong to the label only; the Caption property reads back without them, as the
    // put table shows.
    EXPECT_EQ(panel->captionLabel()->text(), QStringLiteral(" POP3 Server Setup "));
    EXPECT_EQ(panel->captionLabel()->leftTwips(), 90);
    panel->putCaption(QString());
    EXPECT_FALSE(panel->captionLabel()->isVisible());
}

TEST_F(GlimmetFixture, TheTextIsPlacedByItsNinePositions)
{
    newInstance();
    resizeTwips(3000, 900);
    // The expected positions use the font's own height, so the test doesn't depend on which font
    // is installed.
    const double th = nb::Twips::fromPixelsY(QFontMetricsF(panel->font()).height());
    struct Row {
        int alignment;
        double top;
        Qt::Alignment h;
    };
    // The alignment value splits into column and row: value / 3 chooses left, centre or right, and
    // value % 3 chooses top, middle or bottom. Value 5 gives centre and bottom, so the label's top
    // is 900 - 60 - th.
    for (const Row& r : {Row{0, 60, Qt::AlignLeft}, Row{1, 450 - th / 2, Qt::AlignLeft},
                         Row{2, 900 - 60 - th, Qt::AlignLeft}, Row{3, 60, Qt::AlignHCenter},
                         Row{4, 450 - th / 2, Qt::AlignHCenter}, Row{5, 900 - 60 - th, Qt::AlignHCenter},
                         Row{6, 60, Qt::AlignRight}, Row{7, 450 - th / 2, Qt::AlignRight},
                         Row{8, 900 - 60 - th, Qt::AlignRight}}) {
        panel->putTextAlignment(int16_t(r.alignment));
        const PanelLabel* l = panel->textLabel();
        EXPECT_DOUBLE_EQ(l->leftTwips(), 60) << r.alignment;
        // The label spans the panel less 60 twips on each side in all nine positions; only its
        // alignment flag moves the text sideways.
        EXPECT_DOUBLE_EQ(l->widthTwips(), 3000 - 120) << r.alignment;
        EXPECT_DOUBLE_EQ(l->topTwips(), r.top) << r.alignment;
        EXPECT_EQ(l->alignment() & Qt::AlignHorizontal_Mask, r.h) << r.alignment;
        EXPECT_TRUE(l->isVisible());
    }
    // A value outside the table leaves the text where it was, with new text and width.
    panel->putTextAlignment(2);
    // The bottom position is recorded first, so that falling back to the top or the middle for the
    // unknown value 9 would show.
    const double top = panel->textLabel()->topTwips();
    panel->putTextAlignment(9);
    resizeTwips(2400, 900);
    panel->putText(QStringLiteral("moved?"));
    EXPECT_DOUBLE_EQ(panel->textLabel()->topTwips(), top);
    EXPECT_DOUBLE_EQ(panel->textLabel()->widthTwips(), 2400 - 120);
    EXPECT_EQ(panel->textLabel()->text(), QStringLiteral("moved?"));
}

TEST_F(GlimmetFixture, RepeatingATextAlignmentNotifiesWithoutLayingOutAgain)
{
    newInstance();
    panel->putTextAlignment(1);
    const double top = panel->textLabel()->topTwips();
    // A hidden widget takes its new size at once but gets its resize event
    // only when shown, so only a layout would move the text now.
    panel->hide();
    panel->resize(panel->width(), panel->height() * 2);
    // Drops the notice from the first put, so the list holds only what the repeated put sends.
    notices.clear();
    panel->putTextAlignment(1);
    EXPECT_EQ(notices, QStringList{QStringLiteral("TextAlignment")});
    EXPECT_DOUBLE_EQ(panel->textLabel()->topTwips(), top);
    // A different value does lay out, now with the doubled height: the middle moves from 300 to
    // 600 twips, and the text with it.
    panel->putTextAlignment(7);
    EXPECT_GT(panel->textLabel()->topTwips(), top);
}

TEST_F(GlimmetFixture, ThePercentageReadsWithALeadingBlankOnlyInFillModes)
{
    newInstance();
    panel->putFloodShowPct(true);
    panel->putFloodType(1);
    const PanelLabel* l = panel->textLabel();
    EXPECT_EQ(l->text(), QStringLiteral(" 0%"));
    EXPECT_TRUE(l->isVisible());
    panel->putFloodPercent(100);
    EXPECT_EQ(l->text(), QStringLiteral(" 100%"));
    // Measured without the leading blank, although the label's text has one.
    const double w100 = nb::Twips::fromPixelsX(QFontMetricsF(panel->font()).horizontalAdvance(QStringLiteral("100%")));
    EXPECT_DOUBLE_EQ(l->leftTwips(), 2700.0 / 2 - w100 / 2);
    panel->putFloodPercent(50);
    EXPECT_EQ(l->text(), QStringLiteral(" 50%"));
    EXPECT_DOUBLE_EQ(l->leftTwips(), 2700.0 / 2 - w100 / 2); // stays where "100%" would begin
    // The meter hides the percentage even though FloodShowPct is still on.
    panel->putFloodType(5);
    EXPECT_FALSE(l->isVisible());
    panel->putFloodType(2);
    panel->putFloodShowPct(false);
    EXPECT_FALSE(l->isVisible());
}

TEST_F(GlimmetFixture, TheFillFollowsTheFloodTypeAndTheMeterHasTwentyBars)
{
    newInstance();
    panel->putFloodType(1);
    panel->putFloodPercent(50);
    // Stops here if the count is wrong, because the next line indexes the list.
    ASSERT_EQ(panel->floodShapes().size(), 1);
    const FloodShape* fill = panel->floodShapes()[0];
    EXPECT_TRUE(fill->isVisible());
    EXPECT_EQ(QRectF(fill->leftTwips(), fill->topTwips(), fill->widthTwips(), fill->heightTwips()),
              QRectF(40, 40, 1310, 520));
    // Twips are rounded to the nearest pixel: 40 / 15 = 2.67 gives 3, 1310 / 15 = 87.33 gives 87
    // and 520 / 15 = 34.67 gives 35.
    EXPECT_EQ(fill->geometry(), QRect(3, 3, 87, 35));

    panel->putFloodType(5);
    panel->putFloodPercent(50);
    ASSERT_EQ(panel->floodShapes().size(), 20);
    for (int i = 0; i < 20; ++i) {
        const FloodShape* bar = panel->floodShapes()[i];
        EXPECT_TRUE(bar->isVisible());
        EXPECT_DOUBLE_EQ(bar->leftTwips(), 40 + 120 * i) << i;
        EXPECT_DOUBLE_EQ(bar->widthTwips(), 100) << i;
        // 50 / 5 = 10 bars are lit, indexes 0 to 9, in the default FloodColor; the rest have the
        // default FloodBackColor.
        EXPECT_EQ(bar->fillColor(), i < 10 ? 0x8000000Du : 0x8000000Fu) << i;
    }
    // The same type again rebuilds the bars.
    const FloodShape* oldBar = panel->floodShapes()[7];
    panel->putFloodType(5);
    EXPECT_EQ(panel->floodShapes().size(), 20);
    // The old pointer is compared by address only and must not be followed after the rebuild.
    EXPECT_NE(panel->floodShapes()[7], oldBar);
    // The rebuilt bars take up the current percentage at once, without another put of
    // FloodPercent.
    EXPECT_EQ(panel->floodShapes()[7]->fillColor(), 0x8000000Du);

    panel->putFloodType(1);
    EXPECT_EQ(panel->floodShapes().size(), 1);
    EXPECT_TRUE(panel->floodShapes()[0]->isVisible());
    panel->putFloodType(0);
    // Leaving the flood modes hides the shape but keeps it in the list.
    EXPECT_FALSE(panel->floodShapes()[0]->isVisible());
    EXPECT_TRUE(panel->textLabel()->isVisible());
}

TEST_F(GlimmetFixture, TheTimeIsRefreshedEverySecondOnlyInTextModeWithTimeText)
{
    newInstance();
    EXPECT_FALSE(panel->timerActive());
    panel->putTextType(2);
    EXPECT_TRUE(panel->timerActive());
    const QString first = panel->textLabel()->text();
    EXPECT_NE(first, QStringLiteral("Glimmet"));
    // Runs the event loop so that the timer can fire. 2.5 seconds leaves room for two refreshes,
    // and the wait ends at the first change.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->textLabel()->text() != first; }, 2500));

    // A flood mode stops the timer although the text type is still the time, and going back to
    // type 0 must start it again.
    panel->putFloodType(1);
    EXPECT_FALSE(panel->timerActive());
    panel->putFloodType(0);
    EXPECT_TRUE(panel->timerActive());
    panel->putTextType(1);
    EXPECT_FALSE(panel->timerActive());
    EXPECT_NE(panel->textLabel()->text(), QStringLiteral("Glimmet"));
    panel->putTextType(0);
    // The date and time only replace what the label shows; the Text property keeps its value and
    // returns with type 0.
    EXPECT_EQ(panel->textLabel()->text(), QStringLiteral("Glimmet"));
    EXPECT_FALSE(panel->timerActive());
}

TEST_F(GlimmetFixture, WidgetsInsideMoveHideAndStopTakingInputWithThePanel)
{
    newInstance();
    auto* edit = new QLineEdit(panel);
    edit->setGeometry(10, 10, 60, 20);
    // A child added to a parent that is already visible stays hidden until it is shown itself.
    edit->show();
    form.activateWindow();
    panel->move(50, 60);
    // The child keeps its place inside the panel: 50 + 10 and 60 + 10 on the form.
    EXPECT_EQ(edit->mapTo(&form, QPoint(0, 0)), QPoint(60, 70));

    panel->putEnabled(false);
    EXPECT_FALSE(edit->isEnabled());
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClicks(edit, QStringLiteral("typed"));
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_FALSE(panel->getProperty(GlimmetDispId::Enabled).toBool());

    panel->putEnabled(true);
    EXPECT_TRUE(edit->isEnabled());
    panel->hide();
    EXPECT_FALSE(edit->isVisible());
}

// A control the host placed inside the panel lies over the panel's surface:
// the caption, the text and the meter's bars made after it stay beneath it.
TEST_F(GlimmetFixture, TheHostsControlsStayAboveTheMeterAndTheLabels)
{
    newInstance();
    auto* hosted = new QWidget(panel);
    QPalette magenta = hosted->palette();
    magenta.setColor(QPalette::Window, Qt::magenta);
    hosted->setPalette(magenta);
    hosted->setAutoFillBackground(true);
    hosted->setGeometry(panel->rect());
    hosted->show();
    panel->putCaption(QStringLiteral("Meter"));
    panel->putFloodShowPct(true);
    for (int16_t type : {int16_t(1), int16_t(5)}) {
        panel->putFloodType(type);
        panel->putFloodPercent(60);
        QList<const QWidget*> own{panel->textLabel(), panel->captionLabel()};
        for (const FloodShape* s : panel->floodShapes())
            own.append(s);
        const QImage seen = panel->grab().toImage();
        for (const QWidget* w : own) {
            if (!w->isVisible())
                continue;
            const QPoint at = w->geometry().center();
            EXPECT_EQ(seen.pixelColor(at), QColor(Qt::magenta))
                << "FloodType " << type << ": " << w->metaObject()->className() << " at " << at.x() << "," << at.y();
        }
    }
}

TEST_F(GlimmetFixture, ShowAboutReturnsOnlyAfterTheBoxIsClosed)
{
    newInstance();
    bool sawBox = false;
    // Copied out of the box while it is open, because the checks below run after it has closed.
    QString title, version, description;
    // Must be started before the call: callMethod doesn't return until the box closes, so this
    // code runs in the box's own event loop.
    QTimer::singleShot(50, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_TRUE(box);
        sawBox = true;
        title = box->windowTitle();
        for (QLabel* l : box->findChildren<QLabel*>()) {
            if (l->text().startsWith(QStringLiteral("Version ")))
                version = l->text();
            if (l->text() == QStringLiteral("ActiveX Panel/Meter"))
                description = l->text();
        }
        QPushButton* ok = box->findChild<QPushButton*>();
        ASSERT_TRUE(ok);
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));
        // Closing the box here is what lets callMethod return.
        ok->click();
    });
    panel->callMethod(nb::StandardDispId::AboutBox);
    EXPECT_TRUE(sawBox);
    EXPECT_EQ(title, QStringLiteral("About GlimmetControl"));
    EXPECT_EQ(version, QStringLiteral("Version %1.%2.%3").arg(NB_VERSION_MAJOR).arg(NB_VERSION_MINOR).arg(NB_VERSION_PATCH));
    EXPECT_FALSE(description.isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

class GlimmetExtremeSize : public GlimmetFixture, public ::testing::WithParamInterface<QSize> {};

// At 7 x 5 pixels the panel is 75 twips high, less than the 80 twips the fill leaves free, so a
// plain subtraction would give a negative height. Shape sizes must stop at zero instead.
TEST_P(GlimmetExtremeSize, PanelsTooSmallOrTooLargeForTheLayoutStillWork)
{
    newInstance();
    panel->putCaption(QStringLiteral("Caption"));
    panel->putFloodShowPct(true);
    panel->resize(GetParam());
    // 6 and -1 are not flood types, but the property accepts them, so layout and painting must
    // cope with them too.
    for (int type : {0, 1, 2, 3, 4, 5, 6, -1}) {
        panel->putFloodType(int16_t(type));
        for (int pct : {0, 37, 100}) {
            panel->putFloodPercent(int16_t(pct));
            for (const FloodShape* s : panel->floodShapes()) {
                EXPECT_GE(s->width(), 0);
                EXPECT_GE(s->height(), 0);
            }
        }
        EXPECT_FALSE(panel->grab().isNull());
    }
    panel->putFloodType(5);
    EXPECT_EQ(panel->floodShapes().size(), 20);
}

// The largest size is 45000 x 37500 twips, more than a signed 16-bit number can hold.
INSTANTIATE_TEST_SUITE_P(Sizes, GlimmetExtremeSize,
                         ::testing::Values(QSize(1, 1), QSize(7, 5), QSize(30, 20), QSize(3000, 2500)));

// The host's window may go while the about box is open (its form unloaded by
// a timer, say): the box goes with it and ShowAbout returns, nothing is freed
// twice (the sanitizer build reports a bad free).
TEST(GlimmetAbout, TheHostWindowGoingWhileTheBoxIsOpenEndsTheBox)
{
    // Other panels may exist already, so the count is compared with its starting value, not with
    // zero.
    const int before = Glimmet::instances().count();
    auto* host = new QWidget;
    host->resize(300, 200);
    auto* panel = new Glimmet(host);
    panel->InitProperties();
    host->show();
    bool sawBox = false;
    QTimer::singleShot(50, [&] {
        sawBox = QApplication::activeModalWidget() != nullptr;
        // Deletes the panel too, as a child of host, while its ShowAbout is still running. After
        // that call returns, panel must not be used.
        delete host;
        host = nullptr;
    });
    panel->ShowAbout();
    EXPECT_TRUE(sawBox);
    // Shows that the timer code ran to its end, past the delete.
    EXPECT_EQ(host, nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(Glimmet::instances().count(), before);
}
