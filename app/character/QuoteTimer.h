#pragma once

class ProgramState;
class RandomDraw;

// quoteTimer's minute tick: counts towards QuoteTargetMinutes and, when the quote is
// due, lets the character speak a random quote and waits until it is done.
class QuoteTimer {
public:
    QuoteTimer(ProgramState& state, RandomDraw& random);

    void onQuoteTimerTimeout();
    // QuoteMinutesCounted 0 and a new QuoteTargetMinutes below QuoteIntervalMinutes.
    static void RestartSchedule(ProgramState& state, RandomDraw& random);

private:
    void speakQuote();

    ProgramState& m_state;
    RandomDraw& m_random;
    // A tick that comes while a quote is still being spoken does nothing.
    bool m_speaking = false;
};
