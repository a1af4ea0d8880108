#pragma once

class ProgramState;
class RandomDraw;

// tmrRandom's minute tick: counts towards WisdomTarget and, when the quote is
// due, lets the character speak a random quote and waits until it is done.
class QuoteTimer {
public:
    QuoteTimer(ProgramState& state, RandomDraw& random);

    void tmrRandom_Timer();
    // WisdomCounter 0 and a new WisdomTarget below WisdomInterval.
    static void RestartSchedule(ProgramState& state, RandomDraw& random);

private:
    void speakQuote();

    ProgramState& m_state;
    RandomDraw& m_random;
    // A tick that comes while a quote is still being spoken does nothing.
    bool m_speaking = false;
};
