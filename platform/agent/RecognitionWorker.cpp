/*
 * Turns numbered utterances into heard phrases with an engine built on demand. begin() opens a
 * number and has ready() build the engine and hand it the phrases; feed() and finish() ignore any
 * other number. finish() starts the timer that drops the engine, while both phrase lists stay here
 * for the next one. Once set, m_failed is not cleared, and later utterances are answered with an
 * empty phrase.
 */
#include "platform/agent/RecognitionWorker.h"

#include <malloc.h>

namespace nb {

// As a child of the worker, the timer follows it through moveToThread().
RecognitionWorker::RecognitionWorker(Factory factory) : m_factory(std::move(factory)), m_keepEngine(this)
{
    m_keepEngine.setSingleShot(true);
    m_keepEngine.setInterval(kKeepEngineMs);
    connect(&m_keepEngine, &QTimer::timeout, this, &RecognitionWorker::release);
}

RecognitionWorker::~RecognitionWorker() = default;

bool RecognitionWorker::ready()
{
    if (m_failed)
        return false;
    if (!m_recognizer) {
        m_recognizer = m_factory();
        m_recognizer->setStrictPhrases(m_strict);
    }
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

void RecognitionWorker::release()
{
    // An open utterance still needs its engine, so a timeout then changes nothing.
    if (!m_recognizer || m_utterance >= 0)
        return;
    m_recognizer.reset();
    // The next engine starts without phrases, so ready() must set them again.
    m_phrasesSet = false;
    // The model's many small blocks would otherwise stay with the process.
    malloc_trim(0);
    emit engineReleased();
}

void RecognitionWorker::setKeepEngineMs(int ms)
{
    m_keepEngine.setInterval(ms);
    if (m_keepEngine.isActive())
        m_keepEngine.start();
}

void RecognitionWorker::setStrictPhrases(const QStringList& phrases)
{
    m_strict = phrases;
    if (m_recognizer)
        m_recognizer->setStrictPhrases(phrases);
}

void RecognitionWorker::setPhrases(const QStringList& phrases)
{
    if (phrases == m_phrases && (m_phrasesSet || !m_recognizer))
        return;
    m_phrases = phrases;
    m_phrasesSet = false;
    if (m_failed)
        return;
    // Loading waits for the first utterance; a missing model is told now.
    QString error;
    // The probe only answers canListen() and is dropped on return.
    const std::unique_ptr<SpeechRecognizer> probe = m_recognizer ? nullptr : m_factory();
    if (!(m_recognizer ? m_recognizer.get() : probe.get())->canListen(&error)) {
        m_failed = true;
        emit failed(error);
    }
}

void RecognitionWorker::begin(int utterance)
{
    m_utterance = utterance;
    m_keepEngine.stop();
    if (ready())
        m_recognizer->begin();
}

void RecognitionWorker::feed(int utterance, const QByteArray& pcm)
{
    if (utterance != m_utterance || m_failed || !m_recognizer)
        return;
    // Two bytes make a sample; an odd last byte is dropped, so 5 bytes give 2 samples.
    m_recognizer->feed(reinterpret_cast<const int16_t*>(pcm.constData()), int(pcm.size() / 2));
}

void RecognitionWorker::finish(int utterance)
{
    if (utterance != m_utterance)
        return;
    // Cleared first, so a repeated finish() for this number reports nothing.
    m_utterance = -1;
    emit heard(utterance, (m_failed || !m_recognizer) ? QString() : m_recognizer->finish());
    if (m_recognizer)
        m_keepEngine.start();
}

} // namespace nb
