#include "app/character/RandomQuotes.h"

#include "app/core/ProgramState.h"

void RandomQuotes::LoadQuoteIndex(ProgramState& state)
{
    state.QuoteIndex = {0};
}
