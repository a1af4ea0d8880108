#pragma once
#include "platform/agent/PcmSource.h"
#include "platform/agent/SpeechStream.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>

class QAudioSink;

namespace nb {

// Plays a voice while it is being synthesised and reports its words as the
// voice reaches them. Starts once the first samples are in (or the
// synthesiser gave up on a voice). With sound off, no audio device or a
// device that fails or stalls, the words follow the wall clock instead and
// the samples are let go at speaking pace, so the balloon runs at that pace,
// the synthesiser is never left waiting and the end always comes. Only runs
// its timer while speaking.
class SpeechPlayer : public QObject
{
    Q_OBJECT
public:
    explicit SpeechPlayer(QObject* parent = nullptr);
    ~SpeechPlayer() override;

    void play(std::shared_ptr<SpeechStream> stream, bool sound);
    // Also stops the synthesis of what was playing.
    void stop();
    bool playing() const { return m_playing; }
    // True when the voice is going to an audio device.
    bool usedAudio() const { return m_audio != nullptr; }
    // What is playing, for tests and benchmarks.
    std::shared_ptr<const SpeechStream> stream() const { return m_stream; }
    // Bytes the audio device has taken so far.
    qint64 delivered() const { return m_source.delivered(); }

signals:
    // The voice begins (the first word follows).
    void started();
    void word(const nb::SpeechStream::Word& word);
    void finished();

private:
    void tick();
    void begin();
    void dropAudio();
    qint64 elapsedMs() const;

    std::shared_ptr<SpeechStream> m_stream;
    bool m_sound = false;
    bool m_begun = false;
    PcmSource m_source;
    QAudioSink* m_audio = nullptr;
    QElapsedTimer m_clock;
    // Since the device last took samples, or since it took the last one.
    QElapsedTimer m_sinceTaken;
    qint64 m_taken = 0;
    QTimer m_timer;
    int m_next = 0;
    bool m_playing = false;
};

} // namespace nb
