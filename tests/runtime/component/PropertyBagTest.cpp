/*
 * Checks the bag that carries a control's stored values by name, together with the typed reads and
 * writes built on it. A write that is given its default stores nothing, and a read of a missing
 * name returns the caller's default, so the two sides must agree on that default for a value to
 * survive. Stored values of another type are converted on reading or raise a numbered error, which
 * a table of cases runs through one parameterised test.
 */
#include "runtime/component/PropertyBag.h"
#include "runtime/values/RuntimeError.h"
#include <gtest/gtest.h>
#include <functional>

using nb::PropertyBag;
using nb::RuntimeError;

TEST(PropertyBag, NamesMatchWithoutRegardToCaseAndKeepTheirOrder)
{
    PropertyBag bag;
    bag.set(QStringLiteral("_extentx"), QVariant::fromValue<qint32>(4763));
    bag.set(QStringLiteral("borderstyle"), QVariant::fromValue<qint16>(6));
    bag.set(QStringLiteral("textalignment"), QVariant::fromValue<qint16>(4));
    EXPECT_EQ(bag.readInt16(QStringLiteral("BorderStyle"), 2), 6);
    EXPECT_EQ(bag.readInt16(QStringLiteral("TEXTALIGNMENT"), 0), 4);
    bag.set(QStringLiteral("BorderStyle"), QVariant::fromValue<qint16>(3)); // replaces in place
    // The entry keeps its place and also its first spelling; setting "BorderStyle" changed only
    // the value of "borderstyle".
    EXPECT_EQ(bag.names(), (QStringList{"_extentx", "borderstyle", "textalignment"}));
    EXPECT_EQ(bag.readInt16(QStringLiteral("borderstyle"), 2), 3);
}

TEST(PropertyBag, MissingNamesGiveTheCallersDefault)
{
    const PropertyBag bag;
    EXPECT_TRUE(bag.readBool(QStringLiteral("Enabled"), true));
    EXPECT_EQ(bag.readInt16(QStringLiteral("BorderStyle"), 2), 2);
    EXPECT_EQ(bag.readColor(QStringLiteral("BackColor"), 0x8000000Fu), 0x8000000Fu);
    EXPECT_EQ(bag.readString(QStringLiteral("Caption"), QStringLiteral("x")), QStringLiteral("x"));
    QFont f(QStringLiteral("DejaVu Sans"), 11);
    EXPECT_EQ(bag.readFont(QStringLiteral("Font"), f), f);
}

TEST(PropertyBag, WritingTheDefaultLeavesTheNameOut)
{
    PropertyBag bag;
    // The last argument is the default; a value equal to it is left out of the bag.
    bag.writeInt16(QStringLiteral("BorderStyle"), 2, 2);
    bag.writeString(QStringLiteral("Caption"), QString(), QString());
    bag.writeBool(QStringLiteral("Enabled"), true, true);
    bag.writeColor(QStringLiteral("BackColor"), 0x8000000F, 0x8000000F);
    bag.writeFont(QStringLiteral("Font"), QFont(), QFont());
    EXPECT_TRUE(bag.isEmpty());

    bag.writeInt16(QStringLiteral("TextAlignment"), 4, 0);
    bag.writeString(QStringLiteral("Text"), QStringLiteral("Glimmet"), QString());
    EXPECT_EQ(bag.names(), (QStringList{"TextAlignment", "Text"}));
    // A later write of the default drops the earlier value.
    bag.writeInt16(QStringLiteral("textalignment"), 0, 0);
    // Leaving the old 4 in place would be wrong here, since a reader would get 4 where 0 was
    // written.
    EXPECT_EQ(bag.names(), (QStringList{"Text"}));
}

TEST(PropertyBag, ColoursAreStoredAsThirtyTwoBitIntegers)
{
    PropertyBag bag;
    bag.writeColor(QStringLiteral("ForeColor"), 0x80000012u, 0);
    // The top bit is set, so 0x80000012 is held as the negative number -2147483630 and turned back
    // into an unsigned colour by readColor.
    EXPECT_EQ(bag.value(QStringLiteral("forecolor"))->typeId(), QMetaType::Int);
    EXPECT_EQ(bag.value(QStringLiteral("forecolor"))->toInt(), int32_t(0x80000012u));
    EXPECT_EQ(bag.readColor(QStringLiteral("ForeColor"), 0), 0x80000012u);
}

// One row of the table: a value put into the bag, the typed read applied to it, and either the
// result or the error it must give.
struct Conversion {
    // Printed when the row fails, to tell the rows apart.
    const char* what;
    QVariant stored;
    std::function<QVariant(const PropertyBag&)> read;
    QVariant expected; // invalid = the read raises `error`
    // Looked at only when `expected` is invalid; rows with a result put 0 here.
    int error;
};

class PropertyBagConversion : public ::testing::TestWithParam<Conversion> {};

TEST_P(PropertyBagConversion, StoredValuesConvertOrFailWithTheRuntimesError)
{
    const Conversion& c = GetParam();
    PropertyBag bag;
    bag.set(QStringLiteral("v"), c.stored);
    // An invalid QVariant marks an error row, so a read that really returned one could not be
    // described in this table.
    if (c.expected.isValid()) {
        EXPECT_EQ(c.read(bag), c.expected) << c.what;
    } else {
        try {
            c.read(bag);
            // Reached only if the read did not throw; without it a missing error would pass
            // unnoticed.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number, c.error) << c.what;
        }
    }
}

namespace {
// These wrap the typed reads in a QVariant so that the table can hold them under one function
// type. They read the name "v", which must be the name the test stores under.
auto int16Of = [](const PropertyBag& b) { return QVariant(int(b.readInt16(QStringLiteral("v"), 0))); };
auto boolOf = [](const PropertyBag& b) { return QVariant(b.readBool(QStringLiteral("v"), false)); };
auto colorOf = [](const PropertyBag& b) { return QVariant(uint(b.readColor(QStringLiteral("v"), 0))); };
auto stringOf = [](const PropertyBag& b) { return QVariant(b.readString(QStringLiteral("v"), QString())); };
auto fontOf = [](const PropertyBag& b) { return QVariant(b.readFont(QStringLiteral("v"), QFont())); };
} // namespace

// 2.5 lies midway between 2 and 3 and goes to the even 2. 40000 is a number but above 32767, so it
// gives the overflow error 6, while text that is no number, or a font in a number's place, gives
// the type mismatch 13.
INSTANTIATE_TEST_SUITE_P(
    Table, PropertyBagConversion,
    ::testing::Values(
        Conversion{"numeric text to 16 bits", QVariant(QStringLiteral("6")), int16Of, QVariant(6), 0},
        Conversion{"float rounds half to even", QVariant(2.5), int16Of, QVariant(2), 0},
        Conversion{"32-bit value too wide for 16", QVariant::fromValue<qint32>(40000), int16Of, QVariant(), 6},
        Conversion{"text that is no number", QVariant(QStringLiteral("abc")), int16Of, QVariant(), 13},
        Conversion{"font where a number belongs", QVariant::fromValue(QFont()), int16Of, QVariant(), 13},
        Conversion{"-1 is True", QVariant::fromValue<qint16>(-1), boolOf, QVariant(true), 0},
        Conversion{"0 is False", QVariant::fromValue<qint16>(0), boolOf, QVariant(false), 0},
        Conversion{"text True", QVariant(QStringLiteral("true")), boolOf, QVariant(true), 0},
        Conversion{"negative 32-bit is a system colour", QVariant::fromValue<qint32>(int32_t(0x8000000Fu)), colorOf,
                   QVariant(uint(0x8000000Fu)), 0},
        Conversion{"a number reads as text", QVariant::fromValue<qint16>(42), stringOf, QVariant(QStringLiteral("42")),
                   0},
        Conversion{"a number is no font", QVariant::fromValue<qint16>(1), fontOf, QVariant(), 13}));
