#pragma once
#include "platform/agent/PcmSource.h"
#include "platform/agent/SpeechSynthesizer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>

class QAudioSink;

namespace nb {

// Plays one utterance and reports its words as the voice reaches them. With
// sound off, no audio device or a device that fails, the words follow the
// wall clock instead, so the balloon runs at speaking pace and the end always
// comes. Only runs its timer while speaking.
class SpeechPlayer : public QObject
{
    Q_OBJECT
public:
    explicit SpeechPlayer(QObject* parent = nullptr);
    ~SpeechPlayer() override;

    void play(const SpeechSynthesizer::Utterance& utterance, bool sound);
    void stop();
    bool playing() const { return m_playing; }
    // True when the last play went to an audio device.
    bool usedAudio() const { return m_audio != nullptr; }

signals:
    void word(int index);
    void finished();

private:
    void tick();
    void dropAudio();
    qint64 elapsedMs() const;

    SpeechSynthesizer::Utterance m_u;
    PcmSource m_source;
    QAudioSink* m_audio = nullptr;
    QElapsedTimer m_clock;
    QTimer m_timer;
    int m_next = 0;
    bool m_playing = false;
};

} // namespace nb
