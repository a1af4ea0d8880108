#include "platform/agent/Microphone.h"

#include "platform/agent/AudioServer.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>

namespace nb {

Microphone::Microphone(QObject* parent) : QObject(parent) {}

Microphone::~Microphone()
{
    if (m_source)
        m_source->stop();
}

bool Microphone::open(QString* error)
{
    if (m_source)
        return true;
    // Qt would wait here for a server that never answers.
    if (!AudioServer::instance().answers()) {
        *error = QStringLiteral("No microphone was found.");
        return false;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        *error = QStringLiteral("No microphone was found.");
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        *error = QStringLiteral("The microphone cannot record 16 kHz mono sound.");
        return false;
    }
    m_source = std::make_unique<QAudioSource>(device, format);
    // Small pieces keep the result close behind the last word.
    m_source->setBufferSize(kSampleRate * 2 / 10);
    m_io = m_source->start();
    if (!m_io || m_source->error() != QAudio::NoError) {
        m_source.reset();
        *error = QStringLiteral("The microphone cannot be opened.");
        return false;
    }
    connect(m_io, &QIODevice::readyRead, this, &Microphone::drain);
    return true;
}

void Microphone::drain()
{
    if (!m_io)
        return;
    QByteArray pcm = m_carry + m_io->readAll();
    m_carry.clear();
    if (pcm.size() % 2) { // half a sample: the rest comes with the next piece
        m_carry = pcm.right(1);
        pcm.chop(1);
    }
    if (!pcm.isEmpty())
        emit samples(pcm);
}

void Microphone::close()
{
    if (!m_source)
        return;
    drain();
    m_source->stop();
    m_source.reset();
    m_io = nullptr;
    m_carry.clear();
}

} // namespace nb
