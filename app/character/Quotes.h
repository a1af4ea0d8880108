#pragma once
#include <QList>
#include <QString>
#include <cstdint>

// The quotes file's rules: which lines are quotes, one line's text, and the
// random choice. Only line numbers are kept; every text is read from the file
// again, so edits made while the program runs show up.
class Quotes {
public:
    // Where the file named `QuotesFile` lies beside the program (an absolute
    // name is taken as it is).
    static QString path(const QString& QuotesFile);

    // {0, line numbers of the non-empty lines in file order}. A missing or
    // unreadable file gives {0}; reading stops at the first quote whose line
    // number does not fit 16 bits, keeping what was gathered.
    static QList<int16_t> LoadQuoteIndex(const QString& path);

    // The text of line `line` (from 1) when it exists and is not empty,
    // otherwise the empty text.
    static QString GetQuote(const QString& path, int32_t line);

    // The line number of a random quote for r in [0, 1): any of the k quotes
    // of the index with equal chance; 0 (no quote) when the index is empty.
    static int32_t ChooseQuote(const QList<int16_t>& QuoteIndex, double r);

    // k, the number of quotes in the index.
    static int quoteCount(const QList<int16_t>& QuoteIndex);
};
