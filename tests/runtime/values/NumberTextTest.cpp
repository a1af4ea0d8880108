/*
 * Table tests for reading 16-bit numbers from text: first the bare conversion, then the check of a
 * text box against a low and a high limit. The conversion reports a status, and its value counts
 * only when that status is Number. The text box check adds a verdict for empty text and compares
 * the limits with the rounded value, not with the typed one.
 */
#include "runtime/values/NumberText.h"
#include "runtime/values/TextBoxNumber.h"
#include <QString>
#include <gtest/gtest.h>

using nb::NumberText;
using nb::TextBoxNumber;
using S = NumberText::Status;

// In rows whose status is not Number the value is a filler and is not compared.
struct Int16Case {
    const char16_t* text;
    S status;
    int16_t value;
};

class SettingAsInt16 : public ::testing::TestWithParam<Int16Case> {};

TEST_P(SettingAsInt16, ReadsOrReportsNotANumber)
{
    const Int16Case c = GetParam();
    const NumberText::Int16 r = NumberText::toInt16(QStringView(c.text));
    EXPECT_EQ(r.status, c.status) << QString::fromUtf16(c.text).toStdString();
    if (c.status == S::Number) {
        EXPECT_EQ(r.value, c.value) << QString::fromUtf16(c.text).toStdString();
    }
    // The optional form must hold a value exactly when the status is Number, so out of range and
    // not a number both come back empty.
    EXPECT_EQ(NumberText::readInt16(QStringView(c.text)).has_value(), c.status == S::Number);
}

// Halves go to the even neighbour: 1.5 and 2.5 both give 2, 3.5 gives 4. The range is tested after
// rounding, so 32767.49 fits, 32767.5 becomes 32768 and does not, and -32768.5 becomes -32768 and
// does. Blanks and tabs may surround a number but not split it, and exponents, hex forms and a
// decimal comma are refused.
INSTANTIATE_TEST_SUITE_P(Table, SettingAsInt16, ::testing::Values(
    Int16Case{u"10", S::Number, 10},
    Int16Case{u"  10  ", S::Number, 10},
    Int16Case{u"\t7\t", S::Number, 7},
    Int16Case{u"+5", S::Number, 5},
    Int16Case{u"-5", S::Number, -5},
    Int16Case{u"007", S::Number, 7},
    Int16Case{u"0.5", S::Number, 0},
    Int16Case{u"1.5", S::Number, 2},
    Int16Case{u"2.5", S::Number, 2},
    Int16Case{u"3.5", S::Number, 4},
    Int16Case{u"-2.5", S::Number, -2},
    Int16Case{u"2.5000001", S::Number, 3},
    Int16Case{u".5", S::Number, 0},
    Int16Case{u"5.", S::Number, 5},
    Int16Case{u"32767", S::Number, 32767},
    Int16Case{u"32767.49", S::Number, 32767},
    Int16Case{u"-32768", S::Number, -32768},
    Int16Case{u"-32768.5", S::Number, -32768},
    Int16Case{u"32767.5", S::OutOfRange, 0},
    Int16Case{u"32768", S::OutOfRange, 0},
    Int16Case{u"-32769", S::OutOfRange, 0},
    Int16Case{u"70000", S::OutOfRange, 0},
    Int16Case{u"99999999999999999999999999999999", S::OutOfRange, 0},
    Int16Case{u"", S::NotANumber, 0},
    Int16Case{u"   ", S::NotANumber, 0},
    Int16Case{u"abc", S::NotANumber, 0},
    Int16Case{u"1e3", S::NotANumber, 0},
    Int16Case{u"&H10", S::NotANumber, 0},
    Int16Case{u"0x10", S::NotANumber, 0},
    Int16Case{u"1,5", S::NotANumber, 0},
    Int16Case{u"1 2", S::NotANumber, 0},
    Int16Case{u"--1", S::NotANumber, 0},
    Int16Case{u"+-1", S::NotANumber, 0},
    Int16Case{u"+", S::NotANumber, 0},
    Int16Case{u".", S::NotANumber, 0},
    Int16Case{u"1.2.3", S::NotANumber, 0},
    Int16Case{u"10abc", S::NotANumber, 0},
    Int16Case{u"\u0661\u0662", S::NotANumber, 0}, // digits of another script
    Int16Case{u"inf", S::NotANumber, 0},
    Int16Case{u"nan", S::NotANumber, 0}));

TEST(NumberText, HugeDigitStringsAreBeyondRangeNotZero)
{
    // 5000 digits are beyond even a double, whose largest value is about 1.8e308, yet the text is
    // still a number and must be reported as out of range.
    const QString digits(5000, u'9');
    EXPECT_EQ(NumberText::toInt16(digits).status, S::OutOfRange);
    EXPECT_EQ(NumberText::toInt16(u'-' + digits).status, S::OutOfRange);
}

// Both limits are inclusive: with 1 to 60, 60 is accepted and 61 is not. The value is compared
// only for accepted rows.
struct BoxCase {
    const char16_t* text;
    int low, high;
    TextBoxNumber::Verdict verdict;
    int16_t value;
};

class TextBoxNumberCheck : public ::testing::TestWithParam<BoxCase> {};

TEST_P(TextBoxNumberCheck, Verdict)
{
    const BoxCase c = GetParam();
    const auto r = TextBoxNumber::check(QStringView(c.text), c.low, c.high);
    EXPECT_EQ(r.verdict, c.verdict) << QString::fromUtf16(c.text).toStdString();
    if (c.verdict == TextBoxNumber::Verdict::Accepted) {
        EXPECT_EQ(r.value, c.value);
    }
}

using V = TextBoxNumber::Verdict;
// Empty text and a single blank differ: the first is Empty, the second NotANumber. 10080.5 passes
// a limit of 10080 because it rounds to the even 10080, and 70000, too big for 16 bits, is still
// OutOfRange.
INSTANTIATE_TEST_SUITE_P(Table, TextBoxNumberCheck, ::testing::Values(
    BoxCase{u"", 1, 10080, V::Empty, 0},
    BoxCase{u" ", 1, 10080, V::NotANumber, 0},
    BoxCase{u"abc", 1, 10080, V::NotANumber, 0},
    BoxCase{u"0", 1, 10080, V::OutOfRange, 0},
    BoxCase{u"0.5", 1, 10080, V::OutOfRange, 0}, // rounds to 0 before the range test
    BoxCase{u"1.5", 1, 10080, V::Accepted, 2},
    BoxCase{u"1", 1, 10080, V::Accepted, 1},
    BoxCase{u"25", 1, 10080, V::Accepted, 25},
    BoxCase{u"10080", 1, 10080, V::Accepted, 10080},
    BoxCase{u"10080.5", 1, 10080, V::Accepted, 10080},
    BoxCase{u"10081", 1, 10080, V::OutOfRange, 0},
    BoxCase{u"70000", 1, 10080, V::OutOfRange, 0},
    BoxCase{u"-3", 1, 10080, V::OutOfRange, 0},
    BoxCase{u" 60 ", 1, 60, V::Accepted, 60},
    BoxCase{u"61", 1, 60, V::OutOfRange, 0},
    BoxCase{u"5", 10, 10000, V::OutOfRange, 0},
    BoxCase{u"10000", 10, 10000, V::Accepted, 10000}));
