#pragma once

class ProgramState;

// The random quotes from quotes.txt beside the program. Only the index is
// here yet, and it stays empty until the quotes come with their own part.
class RandomQuotes {
public:
    // QuoteIndex becomes {0}: no quote to pick.
    static void LoadQuoteIndex(ProgramState& state);
};
