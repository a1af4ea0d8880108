// The quotes file read as the index, GetQuote and the quote list read it:
// line ends, encodings, empty lines, the 16-bit line limit and the choice.
#include "app/character/QuoteLines.h"
#include "app/character/Quotes.h"
#include "tests/support/NotARegularFile.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class QuotesFileTest : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("quotes.txt"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    QStringList lines(const QString& path)
    {
        QuoteLines r(path);
        QStringList out;
        QString l;
        while (r.next(l))
            out << l;
        return out;
    }
    QTemporaryDir dir;
};

struct LineCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

TEST_F(QuotesFileTest, LinesEndAtACarriageReturnALineFeedOrBoth)
{
    const LineCase cases[] = {
        {"crlf", "A\r\nB\r\n", {"A", "B"}},
        {"cr alone", "A\rB\r", {"A", "B"}},
        {"last line without end", "A\r\nB", {"A", "B"}},
        {"line feed alone ends a line", "A\nB\r\nC", {"A", "B", "C"}},
        {"line feeds only", "A\nB\n", {"A", "B"}},
        {"empty lines count", "A\r\n\r\n\r\nB", {"A", "", "", "B"}},
        {"blanks kept", "  \r\n x \r\n", {"  ", " x "}},
        {"empty file", "", {}},
        {"one line end", "\r\n", {""}},
        {"line feed after a CR pair", "A\r\n\nB", {"A", "", "B"}},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(lines(write(c.bytes)), c.lines) << c.name;
}

TEST_F(QuotesFileTest, LineEndSplitAcrossReadChunks)
{
    // The CR is the last byte of the first 64 KiB read, its LF the first of the next.
    QByteArray big(64 * 1024 - 1, 'x');
    big += "\r\nnext\r\n";
    const QStringList l = lines(write(big));
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].size(), 64 * 1024 - 1);
    EXPECT_EQ(l[1], QStringLiteral("next"));
}

TEST_F(QuotesFileTest, Utf8WhenValidOtherwiseWindows1252)
{
    EXPECT_EQ(lines(write("caf\xc3\xa9 \xe2\x82\xac\r\n")), QStringList{QStringLiteral("café €")});
    EXPECT_EQ(lines(write("\xef\xbb\xbfWith mark\r\n")), QStringList{QStringLiteral("With mark")});
    // One byte that is no UTF-8 makes the whole file Windows-1252, also the
    // line that would have been valid UTF-8 on its own.
    EXPECT_EQ(lines(write("\xc3\xa9\r\n\x80 and \xe9\r\n")),
              (QStringList{QStringLiteral("Ã©"), QStringLiteral("€ and é")}));
    // A sequence cut off at the end of the file is not UTF-8.
    EXPECT_EQ(lines(write("ok\r\n\xe2\x82")), (QStringList{QStringLiteral("ok"), QStringLiteral("â‚")}));
}

TEST_F(QuotesFileTest, IndexHoldsTheLineNumbersOfNonEmptyLines)
{
    // A, empty, B, C: lines 1, 3 and 4; a line of blanks is a quote.
    EXPECT_EQ(Quotes::LoadQuoteIndex(write("A\r\n\r\nB\r\nC")), (QList<int16_t>{0, 1, 3, 4}));
    EXPECT_EQ(Quotes::LoadQuoteIndex(write("\r\n \r\n")), (QList<int16_t>{0, 2}));
    EXPECT_EQ(Quotes::LoadQuoteIndex(write("")), QList<int16_t>{0});
    EXPECT_EQ(Quotes::LoadQuoteIndex(dir.filePath(QStringLiteral("missing.txt"))), QList<int16_t>{0});
}

TEST_F(QuotesFileTest, QuotesBehindLine32767AreNotIndexed)
{
    QByteArray bytes;
    for (int i = 1; i <= 32766; ++i)
        bytes += "\r\n";
    bytes += "last indexed\r\nnot indexed\r\nnor this\r\n";
    const QString path = write(bytes);
    const QList<int16_t> index = Quotes::LoadQuoteIndex(path);
    EXPECT_EQ(index, (QList<int16_t>{0, 32767}));
    // The text is still there for the reader of one line.
    EXPECT_EQ(Quotes::GetQuote(path, 32768), QStringLiteral("not indexed"));
}

// The file is outside input: a huge line is read only in part (the rest of
// it is passed over, so the quotes behind it stay), and the file only as far
// as a sane size.
TEST_F(QuotesFileTest, HugeLinesAndFilesAreReadOnlyInPart)
{
    QByteArray bytes = "first\r\n";
    bytes += QByteArray(10 * 1024 * 1024, 'q') + "\r\n";
    bytes += "after the huge one\r\n";
    bytes += QByteArray(10 * 1024 * 1024, 'r') + "\r\n";
    bytes += "beyond the part that is read\r\n";
    const QString path = write(bytes);
    const QString huge = Quotes::GetQuote(path, 2);
    EXPECT_FALSE(huge.isEmpty());
    EXPECT_LE(huge.size(), QuoteLines::MaxLineBytes);
    EXPECT_EQ(huge, QString(huge.size(), u'q'));
    EXPECT_EQ(Quotes::GetQuote(path, 1), "first");
    EXPECT_EQ(Quotes::GetQuote(path, 3), "after the huge one");
    EXPECT_EQ(Quotes::LoadQuoteIndex(path), (QList<int16_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Quotes::GetQuote(path, 5), QString());

    // A UTF-8 character is not cut in two at the line bound.
    const QByteArray euros = QByteArray(QuoteLines::MaxLineBytes - 1, 'a') + "\xE2\x82\xAC\xE2\x82\xAC\r\nnext";
    const QString cut = Quotes::GetQuote(write(euros), 1);
    EXPECT_EQ(cut, QString(QuoteLines::MaxLineBytes - 1, u'a'));
    EXPECT_EQ(Quotes::GetQuote(write(euros), 2), "next");
}

// A FIFO as quotes.txt made start-up wait for ever in opening it. Anything
// but a regular file is refused at once and reads as no quotes.
TEST_F(QuotesFileTest, AFileThatIsNotRegularIsNoQuotesAndIsNotWaitedOn)
{
    const QString path = dir.filePath(QStringLiteral("quotes.txt"));
    for (const nbtest::NotARegularFile& kind : nbtest::notRegularFiles()) {
        SCOPED_TRACE(kind.name);
        QFile::remove(path);
        QDir().rmdir(path);
        ASSERT_TRUE(kind.make(path));
        QList<int16_t> index;
        QString quote = QStringLiteral("unset");
        bool open = true;
        EXPECT_TRUE(nbtest::returnsWithoutWaiting([&] {
            index = Quotes::LoadQuoteIndex(path);
            quote = Quotes::GetQuote(path, 1);
            open = QuoteLines(path).isOpen();
        }, {path}));
        EXPECT_EQ(index, QList<int16_t>{0});
        EXPECT_EQ(quote, QString());
        EXPECT_FALSE(open);
    }
}

TEST_F(QuotesFileTest, GetQuoteReadsTheFileAsItIsNow)
{
    const QString path = write("A\r\n\r\n B \r\n");
    EXPECT_EQ(Quotes::GetQuote(path, 1), QStringLiteral("A"));
    EXPECT_EQ(Quotes::GetQuote(path, 2), QString());
    EXPECT_EQ(Quotes::GetQuote(path, 3), QStringLiteral(" B "));
    EXPECT_EQ(Quotes::GetQuote(path, 4), QString());
    EXPECT_EQ(Quotes::GetQuote(path, 0), QString());
    EXPECT_EQ(Quotes::GetQuote(path, -1), QString());
    write("changed\r\n\r\n\r\n");
    EXPECT_EQ(Quotes::GetQuote(path, 1), QStringLiteral("changed"));
    EXPECT_EQ(Quotes::GetQuote(path, 3), QString());
    EXPECT_EQ(Quotes::GetQuote(dir.filePath(QStringLiteral("missing.txt")), 1), QString());
}

TEST(QuoteChoice, EveryQuoteCanBeChosen)
{
    const QList<int16_t> index{0, 1, 3, 4};
    EXPECT_EQ(Quotes::ChooseQuote(index, 0.0), 1);
    EXPECT_EQ(Quotes::ChooseQuote(index, 0.34), 3);
    EXPECT_EQ(Quotes::ChooseQuote(index, 0.67), 4);
    EXPECT_EQ(Quotes::ChooseQuote(index, 0.9999999), 4);
    EXPECT_EQ(Quotes::ChooseQuote({0, 7}, 0.5), 7);
    EXPECT_EQ(Quotes::ChooseQuote({0}, 0.5), 0);
    EXPECT_EQ(Quotes::ChooseQuote({}, 0.0), 0);
}

TEST(QuoteChoice, ShippedSampleHasTwentyQuotesOrMore)
{
    const QString path = nbtest::sourceDir() + QStringLiteral("/resources/data/quotes.txt");
    const QList<int16_t> index = Quotes::LoadQuoteIndex(path);
    EXPECT_GE(index.size() - 1, 20);
    for (qsizetype i = 1; i < index.size(); ++i)
        EXPECT_FALSE(Quotes::GetQuote(path, index[i]).contains(QLatin1Char('\n'))) << "line " << index[i];
}

} // namespace
