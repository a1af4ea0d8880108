#include "platform/agent/PcmSource.h"

#include <cstring>

namespace nb {

void PcmSource::start(const QByteArray& pcm, qint64 silenceBytes)
{
    finish();
    m_pcm = pcm;
    m_silence = qMax<qint64>(0, silenceBytes);
    open(QIODevice::ReadOnly);
}

void PcmSource::finish()
{
    if (isOpen())
        close();
    m_pcm.clear();
    m_silence = 0;
}

qint64 PcmSource::readData(char* data, qint64 maxSize)
{
    const qint64 at = pos();
    const qint64 n = qMin(maxSize, size() - at);
    if (n <= 0)
        return 0;
    const qint64 fromPcm = qBound<qint64>(0, m_pcm.size() - at, n);
    if (fromPcm > 0)
        std::memcpy(data, m_pcm.constData() + at, size_t(fromPcm));
    std::memset(data + fromPcm, 0, size_t(n - fromPcm));
    return n;
}

} // namespace nb
