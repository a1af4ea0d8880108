#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

namespace nb {

// The default input device, 16 kHz mono signed 16-bit, recording only while
// the character listens (an open input costs CPU and lights the desktop's
// recording indicator). Records through the sound server's own client
// library on a thread of its own: the connection to the server is kept
// between listens, so a recording starts with the key and nothing on this
// thread waits for the server.
class Microphone : public QObject
{
    Q_OBJECT
public:
    explicit Microphone(QObject* parent = nullptr);
    ~Microphone() override;

    static constexpr int kSampleRate = 16000;

    // False and a message for the user when there is no usable input. True
    // means recording is starting: samples follow, or failed() does.
    bool open(QString* error);
    // Hands over what is still buffered, then closes the device.
    void close();
    bool isOpen() const { return m_open; }

    struct Link;

signals:
    void samples(const QByteArray& pcm);
    // An opened microphone could not record after all; it is closed.
    void failed(const QString& message);

private:
    void connectToServer();
    void flush();
    void fail(const QString& message);

    std::shared_ptr<Link> m_link;
    bool m_open = false;
};

} // namespace nb
