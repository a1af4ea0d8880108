#pragma once
#include <QAudioFormat>
#include <QBuffer>
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

class QAudioSink;

namespace nb {

// A character's sound effects: 16-bit PCM WAV files read once, played one at
// a time straight through the audio device. Nothing plays without a device,
// and files of any other kind are passed over. Nothing is played before the
// sound server has answered a probe.
class SoundEffects : public QObject
{
    Q_OBJECT
public:
    explicit SoundEffects(QObject* parent = nullptr);
    ~SoundEffects() override;

    void load(const QStringList& files);
    void play(const QString& file);
    void stop();

private:
    struct Sound
    {
        QAudioFormat format;
        QByteArray pcm;
    };
    static bool readWav(const QString& file, Sound* out);

    QHash<QString, Sound> m_sounds;
    QBuffer m_buffer;
    QAudioSink* m_sink = nullptr;
    QTimer m_done;
    // The sound asked for while the sound server was not yet heard.
    QString m_pending;
    QElapsedTimer m_pendingSince;
};

} // namespace nb
