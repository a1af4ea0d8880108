#pragma once
#include "platform/agent/SpeechRecognizer.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

namespace nb {

// Runs a SpeechRecognizer on the thread it lives on: the controller calls
// its slots through queued connections and hears back through signals. The
// engine (and its model, tens of megabytes) is made when an utterance
// begins and let go after a while without one; samples fed meanwhile wait
// in the queue.
class RecognitionWorker : public QObject
{
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<SpeechRecognizer>()>;
    explicit RecognitionWorker(Factory factory);
    ~RecognitionWorker() override;

    // How long the engine stays after an utterance.
    static constexpr int kKeepEngineMs = 5 * 60 * 1000;

public slots:
    void setPhrases(const QStringList& phrases);
    void begin(int utterance);
    void feed(int utterance, const QByteArray& pcm);
    void finish(int utterance);
    void setKeepEngineMs(int ms);
    void setStrictPhrases(const QStringList& phrases);

signals:
    // What the utterance was: one of the phrases, or empty for none.
    void heard(int utterance, const QString& phrase);
    // The engine cannot listen (no model); every later utterance is none.
    void failed(const QString& message);
    // Phrases left out because the engine cannot say one of their words.
    void skipped(const QStringList& phrases);
    // The engine was let go after a while unused.
    void engineReleased();

private:
    bool ready();
    void release();

    Factory m_factory;
    std::unique_ptr<SpeechRecognizer> m_recognizer;
    QStringList m_phrases;
    QStringList m_strict;
    bool m_phrasesSet = false;
    bool m_failed = false;
    int m_utterance = -1;
    QTimer m_keepEngine;
};

} // namespace nb
