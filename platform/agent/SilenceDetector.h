#pragma once
#include <cstdint>

namespace nb {

// Decides when a spoken utterance is over without a key: after speech,
// a stretch of quiet ends it; no speech at all ends it after a wait; a
// long one is cut off. 16 kHz mono samples.
class SilenceDetector
{
public:
    enum State { Waiting, Speaking, Ended };

    void reset();
    State feed(const int16_t* samples, int count);
    State state() const { return m_state; }
    bool heardSpeech() const { return m_speechMs >= kMinSpeechMs; }

    static constexpr int kFrameMs = 20;
    static constexpr int kMinSpeechMs = 100;  // shorter bursts are clicks, not words
    static constexpr int kQuietEndMs = 700;   // pause that ends an utterance
    static constexpr int kNoSpeechMs = 5000;  // nothing said: give up
    static constexpr int kLongestMs = 10000;

private:
    void frame(double rms);

    State m_state = Waiting;
    int m_elapsedMs = 0, m_speechMs = 0, m_quietMs = 0;
    double m_energy = 0;
    int m_frameFill = 0;
};

} // namespace nb
