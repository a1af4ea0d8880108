/*
 * Finds the quotes in the file, fetches one by line number and draws one at random. The index
 * starts with a 0 that is no quote, so k quotes sit at positions 1 to k.
 */
#include "app/character/Quotes.h"

#include "app/character/QuoteLines.h"
#include "runtime/forms/ProgramFolder.h"

#include <cmath>
#include <limits>

QString Quotes::path(const QString& QuotesFile)
{
    return nb::ProgramFolder::dataFile(QuotesFile);
}

QList<int16_t> Quotes::LoadQuoteIndex(const QString& path)
{
    QList<int16_t> index{0};
    QuoteLines lines(path);
    QString line;
    while (lines.next(line)) {
        if (line.isEmpty())
            continue;
        if (lines.lineNumber() > std::numeric_limits<int16_t>::max())
            break;
        // Empty lines are left out but still counted: the lines "A", "", "B" give {0, 1, 3}.
        index.append(static_cast<int16_t>(lines.lineNumber()));
    }
    return index;
}

QString Quotes::GetQuote(const QString& path, int32_t line)
{
    if (line < 1)
        return QString();
    QuoteLines lines(path);
    QString text;
    while (lines.next(text)) {
        if (lines.lineNumber() == line)
            return text;
    }
    return QString();
}

int Quotes::quoteCount(const QList<int16_t>& QuoteIndex)
{
    return QuoteIndex.isEmpty() ? 0 : int(QuoteIndex.size()) - 1;
}

int32_t Quotes::ChooseQuote(const QList<int16_t>& QuoteIndex, double r)
{
    const int k = quoteCount(QuoteIndex);
    if (k == 0)
        return 0;
    // Every quote, the last one included, can be chosen.
    int i = static_cast<int>(std::floor(r * k)) + 1;
    // With k = 4, r = 0.5 gives position 3. The two limits keep an r outside [0, 1) within the
    // index.
    if (i < 1)
        i = 1;
    if (i > k)
        i = k;
    return QuoteIndex.at(i);
}
