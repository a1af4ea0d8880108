/*
 * Passes utterances to a recognizer and answers by signal. ready() makes the engine when first
 * needed and gives it each new phrase list once; a refusal there is final. The utterance number
 * ties begin(), feed() and finish() together, so calls carrying another number are ignored.
 */
#include "platform/agent/RecognitionWorker.h"

namespace nb {

RecognitionWorker::RecognitionWorker(Factory factory) : m_factory(std::move(factory)) {}

RecognitionWorker::~RecognitionWorker() = default;

bool RecognitionWorker::ready()
{
    if (m_failed)
        return false;
    if (!m_recognizer)
        m_recognizer = m_factory();
    if (!m_phrasesSet) {
        QStringList skippedPhrases;
        QString error;
        if (!m_recognizer->setPhrases(m_phrases, &skippedPhrases, &error)) {
            m_failed = true;
            emit failed(error);
            return false;
        }
        m_phrasesSet = true;
        if (!skippedPhrases.isEmpty())
            emit skipped(skippedPhrases);
    }
    return true;
}

void RecognitionWorker::setPhrases(const QStringList& phrases)
{
    // The first list goes through even when empty, as m_phrasesSet is still false.
    if (phrases == m_phrases && m_phrasesSet)
        return;
    m_phrases = phrases;
    m_phrasesSet = false;
    ready();
}

void RecognitionWorker::begin(int utterance)
{
    m_utterance = utterance;
    if (ready())
        m_recognizer->begin();
}

void RecognitionWorker::feed(int utterance, const QByteArray& pcm)
{
    if (utterance != m_utterance || m_failed || !m_recognizer)
        return;
    m_recognizer->feed(reinterpret_cast<const int16_t*>(pcm.constData()), int(pcm.size() / 2));
}

void RecognitionWorker::finish(int utterance)
{
    if (utterance != m_utterance)
        return;
    // Cleared first, so a repeated finish() emits nothing; after a failure the answer is still
    // sent, empty.
    m_utterance = -1;
    emit heard(utterance, (m_failed || !m_recognizer) ? QString() : m_recognizer->finish());
}

} // namespace nb
