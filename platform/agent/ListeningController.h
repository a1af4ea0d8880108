#pragma once
#include "platform/agent/RecognitionWorker.h"
#include "platform/agent/SilenceDetector.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <functional>

namespace nb {

class AgentOptions;
class DesktopCharacter;
class ListeningKey;
class ListeningTip;
class Microphone;

// A client's ears: opens the microphone while the user holds the listening
// key (or for one utterance after "Listen" on a character's menu), has the
// speech engine on its worker thread decide which of the character's
// commands was said, and delivers it as the character's Command event with
// the command's own voice text. Tells the user through the listening tip.
class ListeningController : public QObject
{
    Q_OBJECT
public:
    enum Mode { WhileKeyHeld, UntilSilence };

    ListeningController(AgentOptions& options, RecognitionWorker::Factory engine, QObject* parent = nullptr);
    ~ListeningController() override;

    // Who the listening key talks to (null: nobody is there to listen).
    std::function<DesktopCharacter*()> keyCharacter;

    // Every loaded character: its menu's Listen and its command changes.
    void attach(DesktopCharacter& character);
    // Voice texts whose commands cannot be undone: heard only when clear.
    void setStrictVoices(const QStringList& voices);
    void startListening(DesktopCharacter& character, Mode mode);
    // The end of the utterance (key released): the result follows.
    void stopListening();
    bool isListening() const;
    // Whether the microphone's samples reach the engine yet.
    bool isHearing() const { return isListening() && m_flowing; }
    // From the start of the last listening to its first sample, in ms.
    double firstSampleMs() const { return m_firstSampleMs; }
    RecognitionWorker& worker() const { return *m_worker; }
    // Options changed: the key is grabbed afresh or let go.
    void applyOptions();

    // A voice text as the engine hears it: lower case words.
    static QString phraseOf(const QString& voice);
    // Whether the engine has a model for the language (English only).
    static bool canListenIn(int32_t languageID);

    ListeningTip& tip() const { return *m_tip; }
    ListeningKey& key() const { return *m_key; }
    // Why the listening key does not work, empty when it does.
    QString keyProblem() const { return m_keyProblem; }

signals:
    void listeningChanged(bool listening);
    // The first samples of this listening reached the engine.
    void samplesFlowing();
    // An utterance was decided: the voice text of the command heard, or
    // empty when it was none of them.
    void utteranceDone(const QString& voice);

private:
    struct Phrase
    {
        QString phrase, name, voice;
    };
    QList<Phrase> phrasesOf(const DesktopCharacter& character) const;
    void prepare(const DesktopCharacter& character);
    void heard(int utterance, const QString& phrase);
    void samples(const QByteArray& pcm);
    void say(DesktopCharacter& character, const QString& text, bool brief, bool always = false);

    AgentOptions& m_options;
    // Left to end by itself when the controller goes during a decode.
    QThread* m_thread;
    RecognitionWorker* m_worker;
    Microphone* m_microphone;
    ListeningKey* m_key;
    ListeningTip* m_tip;
    QString m_keyProblem;
    QString m_engineProblem;
    QStringList m_preparedPhrases;
    bool m_prepared = false;

    struct Utterance
    {
        QPointer<DesktopCharacter> character;
        QList<Phrase> phrases;
    };
    QHash<int, Utterance> m_utterances;
    int m_current = -1;
    bool m_stopping = false;
    int m_nextUtterance = 0;
    Mode m_mode = WhileKeyHeld;
    bool m_flowing = false;
    double m_firstSampleMs = -1;
    QElapsedTimer m_sinceStart;
    SilenceDetector m_silence;
    QTimer m_longest;
    QTimer m_prepareSoon;
    QPointer<DesktopCharacter> m_toPrepare;
    // A listen asked for before the sound server was known to answer.
    QPointer<DesktopCharacter> m_waitingForServer;
    Mode m_waitingMode = WhileKeyHeld;
};

} // namespace nb
