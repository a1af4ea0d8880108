#pragma once
#include <QByteArray>
#include <QIODevice>

namespace nb {

// Plays a synthesised voice followed by silence without copying it: the
// samples are shared with the utterance, the silence is made as it is read.
class PcmSource : public QIODevice
{
public:
    explicit PcmSource(QObject* parent = nullptr) : QIODevice(parent) {}

    // Starts over with these samples and this many bytes of silence after.
    void start(const QByteArray& pcm, qint64 silenceBytes);
    void finish();

    qint64 size() const override { return m_pcm.size() + m_silence; }
    bool atEnd() const override { return pos() >= size(); }
    qint64 bytesAvailable() const override { return size() - pos() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_pcm;
    qint64 m_silence = 0;
};

} // namespace nb
