#pragma once

class ProgramState;

// The random quotes from quotes.txt beside the program: the index built at
// start-up (the rules of the file are in Quotes, the minute tick in QuoteTimer).
class RandomQuotes {
public:
    // QuoteIndex from the file named QuotesFile; {0} when there is none.
    static void LoadQuoteIndex(ProgramState& state);
};
