#include "platform/agent/SpeechPlayer.h"

#include "platform/agent/AudioServer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace nb {

namespace {
// Samples in before the voice starts, so the device does not run dry at
// once (a sentence that is in sooner starts sooner).
constexpr int kLeadMs = 250;
// A device that takes nothing for this long while there is something to
// take has stalled (a sound server starting its sink can take well over a
// second).
constexpr int kStallMs = 4000;
// One that took everything is heard out after this long even if it never
// reports that it ran dry.
constexpr int kHeardOutMs = 1500;
} // namespace

SpeechPlayer::SpeechPlayer(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(30);
    connect(&m_timer, &QTimer::timeout, this, &SpeechPlayer::tick);
}

SpeechPlayer::~SpeechPlayer()
{
    stop();
}

void SpeechPlayer::dropAudio()
{
    if (!m_audio)
        return;
    m_audio->disconnect(this);
    m_audio->stop();
    delete m_audio;
    m_audio = nullptr;
    m_source.finish();
}

void SpeechPlayer::play(std::shared_ptr<SpeechStream> stream, bool sound)
{
    stop();
    if (!stream)
        return;
    m_stream = std::move(stream);
    m_sound = sound;
    // Heard, with luck, while the first samples are synthesised.
    if (sound)
        AudioServer::instance().probe();
    m_begun = false;
    m_next = 0;
    m_playing = true;
    m_timer.start();
    tick();
}

void SpeechPlayer::begin()
{
    m_begun = true;
    // A sound server not heard yet is not waited for here: the voice goes
    // by the wall clock, and the next one asks again.
    if (m_sound && !AudioServer::instance().answers())
        AudioServer::instance().probe();
    if (m_sound && AudioServer::instance().answers() && m_stream->pcm().written() > 0) {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        QAudioFormat format;
        format.setSampleRate(m_stream->sampleRate());
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isNull() && device.isFormatSupported(format)) {
            // Trailing silence lets a short sentence get past the device's
            // start-up buffer instead of waiting there unheard. The source
            // shares the stream, so the samples outlive a late read.
            m_source.start(std::shared_ptr<PcmBuffer>(m_stream, &m_stream->pcm()), format.bytesForDuration(1000000));
            m_audio = new QAudioSink(device, format, this);
            m_audio->start(&m_source);
            if (m_audio->error() != QAudio::NoError)
                dropAudio();
        }
    }
    m_clock.start();
    m_sinceTaken.start();
    m_taken = 0;
    emit started();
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
    if (!m_begun) {
        const qint64 lead = qint64(m_stream->sampleRate()) * 2 * kLeadMs / 1000;
        if (!m_stream->finished() && m_stream->pcm().written() < lead)
            return;
        // A probe of the sound server under way ends within its time-out.
        if (m_sound && AudioServer::instance().probing())
            return;
        begin();
        if (!m_playing)
            return; // the handler stopped it
    }
    if (m_audio && m_audio->error() != QAudio::NoError && m_audio->error() != QAudio::UnderrunError)
        dropAudio(); // the clock carries on from here
    if (m_audio) {
        const qint64 delivered = m_source.delivered();
        if (delivered != m_taken) {
            m_taken = delivered;
            m_sinceTaken.restart();
        } else if (!m_source.atEnd() && m_source.bytesAvailable() > 0) {
            if (m_sinceTaken.elapsed() > kStallMs)
                dropAudio();
            else if (m_audio->state() == QAudio::IdleState)
                emit m_source.readyRead(); // ran dry before the synthesiser caught up: a pulling device waits for this
        }
    }
    const qint64 now = elapsedMs();
    if (!m_audio) {
        // Nobody plays the samples: they go at speaking pace, so the
        // synthesiser stays ahead of the words by no more than its buffer.
        const qint64 due = (qint64(m_stream->sampleRate()) * now / 1000) * 2 - m_stream->pcm().taken();
        if (due > 0)
            m_stream->pcm().read(nullptr, due);
    }
    while (m_playing && m_next < m_stream->wordCount()) {
        const SpeechStream::Word w = m_stream->word(m_next);
        if (w.timeMs > now)
            break;
        ++m_next;
        emit word(w);
    }
    if (!m_playing)
        return; // a word's handler stopped it
    if (!m_stream->finished())
        return;
    const int durationMs = m_stream->durationMs();
    bool done = now >= durationMs;
    if (m_audio) {
        // Idle only means the device has taken every byte; the voice is
        // heard until its own length has passed. A device that never says
        // so is not waited for long.
        done = m_source.atEnd() && m_clock.elapsed() >= durationMs &&
               (m_audio->state() == QAudio::IdleState || m_sinceTaken.elapsed() > kHeardOutMs);
    }
    if (done) {
        while (m_playing && m_next < m_stream->wordCount()) {
            const SpeechStream::Word w = m_stream->word(m_next++);
            emit word(w);
        }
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
    m_begun = false;
    dropAudio();
    m_source.finish();
    // The synthesiser stops at its next sample; the samples are not kept
    // past their use.
    if (m_stream)
        m_stream->cancel();
    m_stream.reset();
}

} // namespace nb
