#pragma once
#include "platform/agent/PcmBuffer.h"

#include <QList>
#include <mutex>

namespace nb {

// One sentence as the synthesiser delivers it while the voice plays: the
// samples in a bounded buffer, the words as they come, and how it ended.
// Shared between the synthesising thread and the player; either side may
// stop it.
class SpeechStream
{
public:
    struct Word
    {
        int index = 0;   // 0-based among the words of the text
        int start = 0;   // character position in the text
        int length = 0;  // in characters
        int timeMs = 0;  // when the voice reaches it
    };

    // Holds at most limitBytes of samples ahead of the player (0: all).
    explicit SpeechStream(qint64 limitBytes = 0) : m_pcm(limitBytes) {}

    PcmBuffer& pcm() { return m_pcm; }
    const PcmBuffer& pcm() const { return m_pcm; }

    // Synthesiser side.
    void setSampleRate(int rate);
    void addWord(Word w);
    // All samples are in: the length is theirs.
    void finishVoiced();
    // No voice after all: these words at this pace, no samples.
    void finishEstimated(const QList<Word>& words, int durationMs);

    // Player side: stops the synthesis, which then ends soon.
    void cancel() { m_pcm.cancel(); }
    bool cancelled() const { return m_pcm.isCancelled(); }

    int sampleRate() const;
    int wordCount() const;
    Word word(int index) const;
    QList<Word> words() const;
    bool finished() const;
    // Finished with samples (rather than estimated).
    bool voiced() const;
    // Known once finished.
    int durationMs() const;

private:
    PcmBuffer m_pcm;
    mutable std::mutex m_lock;
    QList<Word> m_words;
    int m_rate = 22050;
    int m_durationMs = 0;
    bool m_finished = false, m_voiced = false;
};

} // namespace nb
