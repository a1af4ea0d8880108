#include "platform/agent/SilenceDetector.h"

#include <cmath>

namespace nb {

namespace {
constexpr int kFrameSamples = 16 * SilenceDetector::kFrameMs;
// RMS levels of 16-bit audio: speech at a normal distance is well above
// the first, a quiet room well below the second.
constexpr double kSpeechLevel = 600;
constexpr double kQuietLevel = 300;
} // namespace

void SilenceDetector::reset()
{
    *this = SilenceDetector();
}

SilenceDetector::State SilenceDetector::feed(const int16_t* samples, int count)
{
    for (int i = 0; i < count && m_state != Ended; ++i) {
        m_energy += double(samples[i]) * samples[i];
        if (++m_frameFill == kFrameSamples) {
            frame(std::sqrt(m_energy / kFrameSamples));
            m_energy = 0;
            m_frameFill = 0;
        }
    }
    return m_state;
}

void SilenceDetector::frame(double rms)
{
    m_elapsedMs += kFrameMs;
    if (rms >= kSpeechLevel) {
        m_speechMs += kFrameMs;
        m_quietMs = 0;
        if (heardSpeech())
            m_state = Speaking;
    } else if (rms < kQuietLevel) {
        m_quietMs += kFrameMs;
    }
    if ((m_state == Speaking && m_quietMs >= kQuietEndMs) || (m_state == Waiting && m_elapsedMs >= kNoSpeechMs) ||
        m_elapsedMs >= kLongestMs)
        m_state = Ended;
}

} // namespace nb
