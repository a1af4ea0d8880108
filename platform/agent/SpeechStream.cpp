/*
 * Collects what a synthesising thread produces and hands it to a player thread, with m_lock
 * guarding the words, rate and outcome while the samples go through m_pcm. Words and samples
 * arrive first, then one of the finish calls fixes the duration and how the stream ended. Both
 * close the buffer before setting m_finished, so a reader that sees finished() finds no more
 * samples coming.
 */
#include "platform/agent/SpeechStream.h"

namespace nb {

void SpeechStream::setSampleRate(int rate)
{
    std::lock_guard lock(m_lock);
    // At least 1, because finishVoiced divides by it.
    m_rate = qMax(1, rate);
}

void SpeechStream::addWord(Word w)
{
    std::lock_guard lock(m_lock);
    // The caller's index is overwritten with the word's place in the list.
    w.index = int(m_words.size());
    m_words << w;
}

void SpeechStream::finishVoiced()
{
    // The length is only read once finished: after the last write.
    const qint64 bytes = m_pcm.written();
    m_pcm.close();
    std::lock_guard lock(m_lock);
    // Two bytes a sample: 44100 bytes at 22050 Hz are 22050 samples, so 1000 ms.
    m_durationMs = int(bytes / 2 * 1000 / m_rate);
    m_voiced = bytes > 0;
    m_finished = true;
}

void SpeechStream::finishEstimated(const QList<Word>& words, int durationMs)
{
    m_pcm.close();
    std::lock_guard lock(m_lock);
    // Replaces words added before the voice failed, so none appears twice.
    m_words = words;
    m_durationMs = durationMs;
    m_voiced = false;
    m_finished = true;
}

int SpeechStream::sampleRate() const
{
    std::lock_guard lock(m_lock);
    return m_rate;
}

int SpeechStream::wordCount() const
{
    std::lock_guard lock(m_lock);
    return int(m_words.size());
}

SpeechStream::Word SpeechStream::word(int index) const
{
    std::lock_guard lock(m_lock);
    // A word not yet delivered reads as an empty Word, so callers can ask ahead.
    return index >= 0 && index < m_words.size() ? m_words[index] : Word{};
}

QList<SpeechStream::Word> SpeechStream::words() const
{
    std::lock_guard lock(m_lock);
    return m_words;
}

bool SpeechStream::finished() const
{
    std::lock_guard lock(m_lock);
    return m_finished;
}

bool SpeechStream::voiced() const
{
    std::lock_guard lock(m_lock);
    return m_voiced;
}

int SpeechStream::durationMs() const
{
    std::lock_guard lock(m_lock);
    return m_durationMs;
}

} // namespace nb
