/*
 * Checks the text form of a property bag: one name and value per line, with a font as a nested
 * block. parse returns a bag and an ok flag, plus a message and a line number when it fails, and
 * format turns a bag back into text. The tests read a typical block, send a bag through both
 * directions, check where reading stops on bad lines, and feed the reader random mixtures of its
 * own syntax.
 */
#include "runtime/component/PropertyBagText.h"
#include <gtest/gtest.h>

using nb::PropertyBag;
using nb::PropertyBagText;

TEST(PropertyBagText, ReadsAStoredFormBlockWithTypedValues)
{
    // The text also holds what the reader must skip: an empty first line, a comment line, and
    // comments after values. Inside quotes a doubled quote stands for one, so the caption reads
    // Say "hello".
    const QString text = QStringLiteral(R"(
' the settings page frame
_extentx = 9551
_extenty = 5900
borderstyle = 6
caption = "Say ""hello"""
enabled = 0 'False
forecolor = &H80000012&
beginproperty font
   name = "DejaVu Sans"
   size = 9.75
   weight = 700
   italic = -1 'True
endproperty
textalignment = 4
)");
    const auto r = PropertyBagText::parse(text);
    ASSERT_TRUE(r.ok) << r.error.toStdString() << " line " << r.errorLine;
    const PropertyBag& bag = r.bag;
    // The font block adds the single name "font"; the lines inside it do not become names of the
    // bag.
    EXPECT_EQ(bag.names(),
              (QStringList{"_extentx", "_extenty", "borderstyle", "caption", "enabled", "forecolor", "font",
                           "textalignment"}));
    // A whole number that fits is given 16 bits, not 32.
    EXPECT_EQ(bag.value(QStringLiteral("borderstyle"))->typeId(), QMetaType::Short);
    EXPECT_EQ(bag.readString(QStringLiteral("Caption"), {}), QStringLiteral("Say \"hello\""));
    EXPECT_FALSE(bag.readBool(QStringLiteral("Enabled"), true));
    EXPECT_EQ(bag.readColor(QStringLiteral("ForeColor"), 0), 0x80000012u);
    const QFont f = bag.readFont(QStringLiteral("Font"), QFont());
    EXPECT_EQ(f.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_DOUBLE_EQ(f.pointSizeF(), 9.75);
    // The block gives the weight as a number; 700 is Qt's bold.
    EXPECT_TRUE(f.bold());
    EXPECT_TRUE(f.italic());
}

TEST(PropertyBagText, FormatThenParseGivesTheSameBag)
{
    PropertyBag bag;
    bag.writeBool(QStringLiteral("Enabled"), false, true);
    bag.writeInt16(QStringLiteral("BorderStyle"), 6, 2);
    // The quote, the equals sign and the apostrophe all have a meaning in this syntax, so they
    // must survive inside a quoted value.
    bag.writeString(QStringLiteral("Caption"), QStringLiteral("a \"quoted\" = caption 'x"), QString());
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(8.25);
    bag.writeFont(QStringLiteral("Font"), f, QFont());
    // Too large for 16 bits, so this covers the wider integer.
    bag.writeInt32(QStringLiteral("Big"), 100000, 0);
    // One colour with the top bit set, held as a negative integer, and one without it, so both
    // signs make the trip.
    bag.writeColor(QStringLiteral("BackColor"), 0x8000000Fu, 0);
    bag.writeColor(QStringLiteral("FloodColor"), 0x00FF0000u, 0);
    const auto r = PropertyBagText::parse(PropertyBagText::format(bag));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.bag.names(), bag.names());
    EXPECT_FALSE(r.bag.readBool(QStringLiteral("Enabled"), true));
    EXPECT_EQ(r.bag.readInt16(QStringLiteral("BorderStyle"), 0), 6);
    EXPECT_EQ(r.bag.readString(QStringLiteral("Caption"), {}), bag.readString(QStringLiteral("Caption"), {}));
    EXPECT_EQ(r.bag.readFont(QStringLiteral("Font"), QFont()).family(), f.family());
    EXPECT_DOUBLE_EQ(r.bag.readFont(QStringLiteral("Font"), QFont()).pointSizeF(), 8.25);
    EXPECT_EQ(r.bag.readInt32(QStringLiteral("Big"), 0), 100000);
    EXPECT_EQ(r.bag.readColor(QStringLiteral("BackColor"), 0), 0x8000000Fu);
    EXPECT_EQ(r.bag.readColor(QStringLiteral("FloodColor"), 0), 0x00FF0000u);
}

// The pair holds the text and the line, counted from 1, at which reading must fail.
class PropertyBagTextBadLine : public ::testing::TestWithParam<std::pair<const char*, int>> {};

TEST_P(PropertyBagTextBadLine, StopsAtTheFirstUnreadableLineKeepingWhatCameBefore)
{
    const auto r = PropertyBagText::parse(QString::fromUtf8(GetParam().first));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorLine, GetParam().second);
    // What was read before the bad line stays in the bag, so a caller has to look at ok to know
    // whether the bag is complete.
    EXPECT_TRUE(r.bag.contains(QStringLiteral("a")));
}

INSTANTIATE_TEST_SUITE_P(Table, PropertyBagTextBadLine,
                         ::testing::Values(std::pair{"a = 1\nb = \"open", 2}, std::pair{"a = 1\nno equals sign", 2},
                                           std::pair{"a = 1\nb = 99999999999", 2},
                                           std::pair{"a = 1\nb = &HXYZ&", 2},
                                           std::pair{"a = 1\nbeginproperty font\nname = \"x\"", 3},
                                           std::pair{"a = 1\nendproperty", 2}));

TEST(PropertyBagText, ArbitraryTextNeverCrashesTheReader)
{
    const QString pieces[] = {QStringLiteral("="),   QStringLiteral("\""),  QStringLiteral("&H"),
                              QStringLiteral("'"),   QStringLiteral("\n"),  QStringLiteral("beginproperty font"),
                              QStringLiteral("endproperty"), QStringLiteral("size = -3"), QStringLiteral("x"),
                              QStringLiteral(" 12"), QStringLiteral("1e999"), QStringLiteral("\u00e9")};
    // A fixed seed makes each run build the same texts, so a failure can be repeated.
    uint32_t seed = 12345;
    for (int round = 0; round < 500; ++round) {
        QString text;
        for (int i = 0; i < 12; ++i) {
            // Unsigned arithmetic wraps without error, and the upper half is used below because
            // the low bits of such a generator repeat quickly.
            seed = seed * 1103515245u + 12345u;
            text += pieces[(seed >> 16) % std::size(pieces)];
        }
        // The bag is formatted even after a failed parse, because it can still hold the values
        // read up to that point.
        const auto r = PropertyBagText::parse(text);
        if (!r.ok) {
            EXPECT_GT(r.errorLine, 0);
        }
        (void)PropertyBagText::format(r.bag);
    }
}
