/*
 * Drives the panel's ReadProperties and WriteProperties with property bags and pins down what is
 * stored, in which order, and what a missing entry turns into. Two sets of starting values matter
 * here: those of a new instance and those that reading assumes for an absent name. Writing leaves
 * out a value that equals the second set, so a new instance still has something to write while one
 * read from an empty bag has nothing. Most bags are handed over directly; where the text form
 * matters they pass through PropertyBagText first.
 */
#include "GlimmetFixture.h"
#include "controls/panel/GlimmetDispId.h"
#include "runtime/component/PropertyBag.h"
#include "runtime/component/PropertyBagText.h"
#include "runtime/values/RuntimeError.h"

using nb::PropertyBag;

TEST_F(GlimmetFixture, ANewInstanceSavedUnchangedWritesOnlyTextAlignmentAndText)
{
    newInstance();
    PropertyBag bag;
    panel->WriteProperties(bag);
    EXPECT_EQ(bag.names(), (QStringList{"Text", "TextAlignment"}));
    // The second argument is the fallback for a missing entry. It differs from the expected value
    // here and in the next check, so an absent entry cannot pass for a stored one.
    EXPECT_EQ(bag.readInt16(QStringLiteral("TextAlignment"), 0), 4);
    EXPECT_EQ(bag.readString(QStringLiteral("Text"), QString()), QStringLiteral("Glimmet"));
}

TEST_F(GlimmetFixture, TheSettingsPageBagGivesAnEtchedEmptyPanel)
{
    const auto parsed = nb::PropertyBagText::parse(QStringLiteral(R"(
_extentx = 9551
_extenty = 5900
borderstyle = 6
beginproperty font
   name = "DejaVu Sans"
   size = 8.25
endproperty
textalignment = 4
)"));
    ASSERT_TRUE(parsed.ok);
    panel->ReadProperties(parsed.bag);
    // A child of a hidden form is never visible, so without this the isVisible checks below would
    // hold whatever the panel did.
    form.show();
    EXPECT_EQ(panel->BorderStyle(), 6);
    EXPECT_TRUE(panel->Caption().isEmpty());
    EXPECT_FALSE(panel->captionLabel()->isVisible());
    EXPECT_TRUE(panel->Text().isEmpty());
    EXPECT_EQ(panel->textLabel()->text(), QString());
    EXPECT_EQ(panel->FloodType(), 0);
    EXPECT_FALSE(panel->floodShapes()[0]->isVisible());
    EXPECT_EQ(panel->Font().family(), QStringLiteral("DejaVu Sans"));
    // One font serves both labels, so the put has to pass it on to each of them.
    EXPECT_EQ(panel->textLabel()->font(), panel->Font());
    EXPECT_EQ(panel->captionLabel()->font(), panel->Font());
    // Reading assigns the font through its put, which notifies.
    EXPECT_EQ(notices, QStringList{QStringLiteral("Font")});
}

TEST_F(GlimmetFixture, AnInstanceWhoseValuesAllEqualTheBagDefaultsWritesNothing)
{
    // Reading an empty bag is not a no-op: it sets the properties to the defaults for absent
    // names. Text and TextAlignment therefore vanish from the output, unlike for a new instance.
    panel->ReadProperties(PropertyBag());
    PropertyBag bag;
    panel->WriteProperties(bag);
    EXPECT_TRUE(bag.isEmpty()) << bag.names().join(',').toStdString();
}

TEST_F(GlimmetFixture, EveryPropertySurvivesTheRoundTripInTheBagsOrder)
{
    newInstance();
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPointSizeF(11);
    f.setBold(true);
    panel->putEnabled(false);
    panel->putBorderStyle(7);
    panel->putCaption(QStringLiteral("Captioned"));
    panel->putFont(f);
    panel->putText(QStringLiteral("inner"));
    panel->putTextAlignment(8);
    panel->putTextType(1);
    panel->putFloodShowPct(true);
    panel->putFloodType(5);
    panel->putFloodPercent(35);
    panel->putFloodColor(0x0000FF);
    panel->putFloodBackColor(0x00FF00);
    panel->putBackColor(0xFFFFFF);
    panel->putForeColor(0x800000);
    PropertyBag bag;
    panel->WriteProperties(bag);
    // Each value put above differs from its bag default; one that equalled it would be missing
    // from this list.
    EXPECT_EQ(bag.names(), (QStringList{"Enabled", "BorderStyle", "Caption", "Font", "Text", "TextAlignment",
                                        "TextType", "FloodShowPct", "FloodType", "FloodPercent", "FloodColor",
                                        "FloodBackColor", "BackColor", "ForeColor"}));

    // Through the text form, as a form description keeps it, with lower-case names.
    QString text = nb::PropertyBagText::format(bag).toLower();
    text.replace(QStringLiteral("dejavu serif"), QStringLiteral("DejaVu Serif"));
    const auto parsed = nb::PropertyBagText::parse(text);
    ASSERT_TRUE(parsed.ok) << parsed.error.toStdString();

    QWidget form2;
    Glimmet other(&form2);
    other.ReadProperties(parsed.bag);
    EXPECT_FALSE(other.Enabled());
    EXPECT_EQ(other.BorderStyle(), 7);
    EXPECT_EQ(other.Caption(), QStringLiteral("captioned"));
    EXPECT_EQ(other.Font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(other.Font().bold());
    EXPECT_EQ(other.Text(), QStringLiteral("inner"));
    EXPECT_EQ(other.TextAlignment(), 8);
    EXPECT_EQ(other.TextType(), 1);
    EXPECT_TRUE(other.FloodShowPct());
    EXPECT_EQ(other.FloodType(), 5);
    // The shapes are not in the bag. Reading the flood type has to rebuild them to match it.
    EXPECT_EQ(other.floodShapes().size(), 20);
    EXPECT_EQ(other.FloodPercent(), 35);
    EXPECT_EQ(other.FloodColor(), 0x0000FFu);
    EXPECT_EQ(other.FloodBackColor(), 0x00FF00u);
    EXPECT_EQ(other.BackColor(), 0xFFFFFFu);
    EXPECT_EQ(other.ForeColor(), 0x800000u);
}

TEST_F(GlimmetFixture, AStoredPercentageOutsideTheRangeIsClamped)
{
    PropertyBag bag;
    // Both 500 and -20 fit a qint16, so the panel's own range of 0 to 100 is what stops them, not
    // a failed conversion.
    bag.set(QStringLiteral("floodpercent"), QVariant::fromValue<qint16>(500));
    panel->ReadProperties(bag);
    EXPECT_EQ(panel->FloodPercent(), 100);
    bag.set(QStringLiteral("floodpercent"), QVariant::fromValue<qint16>(-20));
    panel->ReadProperties(bag);
    EXPECT_EQ(panel->FloodPercent(), 0);
}

TEST_F(GlimmetFixture, AStoredValueOfTheWrongTypeFailsTheReadWithoutCrashing)
{
    PropertyBag bag;
    bag.set(QStringLiteral("BorderStyle"), QVariant::fromValue<qint16>(5));
    bag.set(QStringLiteral("TextType"), QStringLiteral("the time"));
    // Words cannot become a number, so the read throws when it gets here. It does not roll back,
    // and the caller is left with a partly read panel.
    try {
        panel->ReadProperties(bag);
        ADD_FAILURE() << "read a bad value";
    } catch (const nb::RuntimeError& e) {
        EXPECT_EQ(e.Number, nb::RuntimeError::TypeMismatch);
    }
    EXPECT_EQ(panel->BorderStyle(), 5); // what came before the bad value stays
}
