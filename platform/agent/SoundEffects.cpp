#include "platform/agent/SoundEffects.h"

#include "platform/agent/AudioServer.h"
#include "platform/agent/CharacterFiles.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QFile>
#include <QMediaDevices>

namespace nb {

namespace {
constexpr qint64 kPaddingUs = 1000000;
// A sound asked for while the server was being probed is still worth
// playing this soon after.
constexpr int kPendingMs = 2000;

// Little-endian fields; the caller has checked that they lie inside.
quint32 le(const QByteArray& d, qsizetype at, int bytes)
{
    quint32 v = 0;
    // Starts from the highest byte: 44 AC gives 0xAC, then 0xAC44, which is 44100.
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(d.at(at + i));
    return v;
}
}

SoundEffects::SoundEffects(QObject* parent) : QObject(parent)
{
    m_done.setSingleShot(true);
    connect(&m_done, &QTimer::timeout, this, &SoundEffects::stop);
    connect(&AudioServer::instance(), &AudioServer::probed, this, [this] {
        const QString pending = m_pending;
        m_pending.clear();
        if (!pending.isEmpty() && AudioServer::instance().answers() && m_pendingSince.elapsed() < kPendingMs)
            play(pending);
    });
}

SoundEffects::~SoundEffects()
{
    stop();
}

bool SoundEffects::readWav(const QString& file, Sound* out)
{
    const std::optional<QByteArray> bytes = CharacterFiles::read(file, CharacterFiles::SoundCap);
    if (!bytes)
        return false;
    const QByteArray& d = *bytes;
    if (d.size() < 12 || !d.startsWith("RIFF") || d.mid(8, 4) != "WAVE")
        return false;
    int channels = 0, rate = 0, bits = 0;
    bool pcm = false;
    for (qsizetype at = 12; at + 8 <= d.size();) {
        const QByteArray id = d.mid(at, 4);
        const quint32 size = le(d, at + 4, 4);
        const qsizetype body = at + 8;
        if (size > quint32(d.size() - body))
            return false;
        if (id == "fmt " && size >= 16) {
            pcm = le(d, body, 2) == 1;
            channels = int(le(d, body + 2, 2));
            rate = int(le(d, body + 4, 4));
            bits = int(le(d, body + 14, 2));
        } else if (id == "data") {
            // The format must come before the data: until a "fmt " chunk has been read, pcm is
            // false and the file is refused.
            if (!pcm || bits != 16 || channels < 1 || channels > 2 || rate < 8000 || rate > 96000)
                return false;
            out->format.setSampleRate(rate);
            out->format.setChannelCount(channels);
            out->format.setSampleFormat(QAudioFormat::Int16);
            out->pcm = d.mid(body, size);
            // A sound shorter than the device's start-up buffer would wait
            // there unheard: padded with silence.
            out->pcm.append(QByteArray(qsizetype(out->format.bytesForDuration(kPaddingUs)), '\0'));
            return true;
        }
        // Chunks start on even offsets: one at 12 with size 5 has its body at 20, and the next
        // begins at 26, not 25.
        at = body + size + (size & 1);
    }
    return false;
}

void SoundEffects::load(const QStringList& files)
{
    stop();
    m_sounds.clear();
    for (const QString& file : files) {
        Sound s;
        if (readWav(file, &s))
            m_sounds.insert(file, s);
    }
    // Heard by the time the first sound plays, if the server answers.
    if (!m_sounds.isEmpty())
        AudioServer::instance().probe();
}

void SoundEffects::play(const QString& file)
{
    const auto it = m_sounds.constFind(file);
    if (it == m_sounds.constEnd())
        return;
    stop();
    if (!AudioServer::instance().answers()) {
        m_pending = file;
        m_pendingSince.start();
        AudioServer::instance().probe();
        return;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(it->format))
        return;
    m_buffer.setData(it->pcm);
    m_buffer.open(QIODevice::ReadOnly);
    m_sink = new QAudioSink(device, it->format, this);
    m_sink->start(&m_buffer);
    // The device takes the bytes long before they are heard: the sink is
    // closed once the sound has had its time.
    const qint64 ms = it->format.durationForBytes(qint32(it->pcm.size())) / 1000;
    m_done.start(int(ms) + 300);
}

void SoundEffects::stop()
{
    m_done.stop();
    if (m_sink) {
        m_sink->disconnect(this);
        m_sink->stop();
        m_sink->deleteLater();
        m_sink = nullptr;
    }
    m_buffer.close();
}

} // namespace nb
