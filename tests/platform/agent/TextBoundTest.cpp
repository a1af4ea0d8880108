// Texts from outside cut to what a person would listen to.
#include "platform/agent/TextBound.h"

#include <gtest/gtest.h>

namespace {

struct CutCase
{
    const char* what;
    QString text;
    qsizetype max;
    QString expected;
};

TEST(TextBound, CutsLongTextsAtAWordAndMarksTheCut)
{
    const QString ell(QChar(0x2026));
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // one pair of surrogates
    // The mark counts towards the limit. With 14 allowed, 13 characters remain, "hello there w",
    // and the cut goes back to the blank, leaving "hello there". With 6 allowed, the fifth unit
    // would be the first half of the smile, so it is dropped and the result is one shorter than
    // the limit.
    const CutCase cases[] = {
        {"shorter than the limit", "short text", 20, "short text"},
        {"exactly the limit", "0123456789", 10, "0123456789"},
        {"empty", "", 5, ""},
        {"one word over", "0123456789A", 10, "012345678" + ell},
        {"back to the last blank", "hello there world", 14, "hello there" + ell},
        {"blanks before the cut go", "hello     world", 9, "hello" + ell},
        {"never half a surrogate pair", "abcd" + smile + "efgh", 6, "abcd" + ell},
        {"nothing allowed", "abc", 0, ""},
    };
    for (const CutCase& c : cases) {
        const QString got = nb::TextBound::cut(c.text, c.max);
        EXPECT_EQ(got, c.expected) << c.what << ": " << got.toStdString();
        EXPECT_LE(got.size(), qMax<qsizetype>(0, c.max)) << c.what;
    }
}

TEST(TextBound, AHugeTextWithoutBlanksIsCutAtTheLimit)
{
    // With no blank to go back to, the cut must use the full limit, mark included.
    const QString huge(10 * 1024 * 1024, QChar('x'));
    const QString got = nb::TextBound::cut(huge, nb::TextBound::SpeechLength);
    EXPECT_EQ(got.size(), nb::TextBound::SpeechLength);
    EXPECT_EQ(got.back(), QChar(0x2026));
}

} // namespace
