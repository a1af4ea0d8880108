/*
 * Replaces the index in ProgramState with one read afresh from the quotes file.
 */
#include "app/character/RandomQuotes.h"

#include "app/character/Quotes.h"
#include "app/program/ProgramState.h"

void RandomQuotes::LoadQuoteIndex(ProgramState& state)
{
    state.QuoteIndex = Quotes::LoadQuoteIndex(Quotes::path(state.QuotesFile));
}
