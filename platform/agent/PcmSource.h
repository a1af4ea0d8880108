#pragma once
#include "platform/agent/PcmBuffer.h"

#include <QIODevice>
#include <memory>

namespace nb {

// The audio device's view of a voice as it is synthesised: the samples
// taken from the buffer as the device asks for them, then silence made as
// it is read. Reading never waits: before the synthesiser has caught up it
// gives nothing, and the device waits for more.
class PcmSource : public QIODevice
{
public:
    explicit PcmSource(QObject* parent = nullptr) : QIODevice(parent) {}

    // Starts over with this buffer, and this many bytes of silence after
    // its end.
    void start(std::shared_ptr<PcmBuffer> pcm, qint64 silenceBytes);
    void finish();

    bool isSequential() const override { return true; }
    // The voice and the silence after it were all read.
    bool atEnd() const override;
    qint64 bytesAvailable() const override;
    // Bytes the device took so far, silence included.
    qint64 delivered() const { return m_delivered; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::shared_ptr<PcmBuffer> m_pcm;
    qint64 m_silence = 0;
    qint64 m_delivered = 0;
};

} // namespace nb
