#include "platform/agent/SpeechPlayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace nb {

SpeechPlayer::SpeechPlayer(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(30);
    connect(&m_timer, &QTimer::timeout, this, &SpeechPlayer::tick);
}

SpeechPlayer::~SpeechPlayer()
{
    dropAudio();
}

void SpeechPlayer::dropAudio()
{
    if (!m_audio)
        return;
    m_audio->disconnect(this);
    m_audio->stop();
    delete m_audio;
    m_audio = nullptr;
}

void SpeechPlayer::play(const SpeechSynthesizer::Utterance& utterance, bool sound)
{
    stop();
    m_u = utterance;
    m_next = 0;
    m_playing = true;
    if (sound && m_u.ok && !m_u.pcm.isEmpty()) {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        QAudioFormat format;
        format.setSampleRate(m_u.sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isNull() && device.isFormatSupported(format)) {
            // Trailing silence lets a short sentence get past the device's
            // start-up buffer instead of waiting there unheard.
            m_source.start(m_u.pcm, format.bytesForDuration(1000000));
            m_audio = new QAudioSink(device, format, this);
            m_audio->start(&m_source);
            if (m_audio->error() != QAudio::NoError)
                dropAudio();
        }
    }
    m_clock.start();
    m_timer.start();
    tick();
}

qint64 SpeechPlayer::elapsedMs() const
{
    // The device's own count keeps the mouth on the voice; when it has not
    // started moving yet the wall clock stands in.
    if (m_audio) {
        const qint64 played = m_audio->processedUSecs() / 1000;
        if (played > 0)
            return played;
    }
    return m_clock.elapsed();
}

void SpeechPlayer::tick()
{
    if (!m_playing)
        return;
    if (m_audio && m_audio->error() != QAudio::NoError && m_audio->error() != QAudio::UnderrunError)
        dropAudio(); // the clock carries on from here
    const qint64 now = elapsedMs();
    while (m_playing && m_next < m_u.words.size() && m_u.words[m_next].timeMs <= now)
        emit word(m_next++);
    if (!m_playing)
        return; // a word's handler stopped it
    bool done = now >= m_u.durationMs;
    if (m_audio) {
        // The device may lag behind the clock; never wait more than a moment
        // past the utterance's own length.
        // Idle only means the device has taken every byte; the voice is
        // heard until its own length has passed.
        const bool drained = m_audio->state() == QAudio::IdleState && m_source.atEnd();
        done = (drained && m_clock.elapsed() >= m_u.durationMs) || m_clock.elapsed() > m_u.durationMs + 1500;
    }
    if (done) {
        while (m_playing && m_next < m_u.words.size())
            emit word(m_next++);
        if (!m_playing)
            return;
        stop();
        emit finished();
    }
}

void SpeechPlayer::stop()
{
    m_timer.stop();
    m_playing = false;
    dropAudio();
    m_source.finish();
    m_u = {}; // the samples are not kept past their use
}

} // namespace nb
