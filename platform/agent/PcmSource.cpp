#include "platform/agent/PcmSource.h"

#include <cstring>

namespace nb {

void PcmSource::start(std::shared_ptr<PcmBuffer> pcm, qint64 silenceBytes)
{
    finish();
    m_pcm = std::move(pcm);
    m_silence = qMax<qint64>(0, silenceBytes);
    m_delivered = 0;
    // Unbuffered: what the device took is what it asked for, and nothing
    // waits in a read buffer when the voice is stopped.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void PcmSource::finish()
{
    if (isOpen())
        close();
    m_pcm.reset();
    m_silence = 0;
}

bool PcmSource::atEnd() const
{
    return !m_pcm || (m_pcm->atEnd() && m_silence == 0);
}

qint64 PcmSource::bytesAvailable() const
{
    if (!m_pcm)
        return QIODevice::bytesAvailable();
    const qint64 held = m_pcm->held();
    return held + (m_pcm->isClosed() ? m_silence : 0) + QIODevice::bytesAvailable();
}

qint64 PcmSource::readData(char* data, qint64 maxSize)
{
    if (!m_pcm || maxSize <= 0)
        return 0;
    // Only whole samples, so a split read never shifts the voice by a byte.
    qint64 n = m_pcm->read(data, maxSize & ~qint64(1));
    if (n < maxSize && m_pcm->atEnd() && m_silence > 0) {
        const qint64 quiet = qMin(maxSize - n, m_silence);
        std::memset(data + n, 0, size_t(quiet));
        m_silence -= quiet;
        n += quiet;
    }
    m_delivered += n;
    return n;
}

} // namespace nb
