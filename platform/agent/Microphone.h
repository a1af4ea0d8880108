#pragma once
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QAudioSource;
class QIODevice;

namespace nb {

// The default input device, 16 kHz mono signed 16-bit, open only while
// the character listens (an open input costs CPU and lights the desktop's
// recording indicator).
class Microphone : public QObject
{
    Q_OBJECT
public:
    explicit Microphone(QObject* parent = nullptr);
    ~Microphone() override;

    static constexpr int kSampleRate = 16000;

    // False and a message for the user when there is no usable input.
    bool open(QString* error);
    // Hands over what is still buffered, then closes the device.
    void close();
    bool isOpen() const { return m_source != nullptr; }

signals:
    void samples(const QByteArray& pcm);

private:
    void drain();

    std::unique_ptr<QAudioSource> m_source;
    QPointer<QIODevice> m_io;
    QByteArray m_carry;
};

} // namespace nb
