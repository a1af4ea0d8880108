#include "platform/agent/ListeningController.h"

#include "platform/agent/AgentOptions.h"
#include "platform/agent/AgentUserInput.h"
#include "platform/agent/DesktopCharacter.h"
#include "platform/agent/ListeningKey.h"
#include "platform/agent/ListeningTip.h"
#include "platform/agent/AudioServer.h"
#include "platform/agent/Microphone.h"

#include <QRegularExpression>
#include <algorithm>

namespace nb {

namespace {
// However long the key is held, the microphone closes after this.
constexpr int kLongestHoldMs = 15000;
// How long going away waits for the recogniser's thread before leaving it
// to end by itself.
constexpr int kJoinMs = 100;
} // namespace

ListeningController::ListeningController(AgentOptions& options, RecognitionWorker::Factory engine, QObject* parent)
    : QObject(parent), m_options(options), m_thread(new QThread), m_worker(new RecognitionWorker(std::move(engine))),
      m_microphone(new Microphone(this)), m_key(new ListeningKey(this)), m_tip(new ListeningTip(this))
{
    m_thread->setObjectName(QStringLiteral("SpeechRecognition"));
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &RecognitionWorker::heard, this, &ListeningController::heard);
    connect(m_worker, &RecognitionWorker::failed, this, [this](const QString& message) { m_engineProblem = message; });
    m_thread->start();

    connect(m_microphone, &Microphone::samples, this, &ListeningController::samples);
    connect(m_microphone, &Microphone::failed, this, [this](const QString& message) {
        if (!isListening())
            return;
        const int utterance = m_current;
        QPointer<DesktopCharacter> c = m_utterances.value(utterance).character;
        stopListening();
        m_utterances.remove(utterance); // the message, not a verdict, is the answer
        if (c)
            say(*c, message, true, true);
    });
    connect(m_key, &ListeningKey::pressed, this, [this] {
        if (DesktopCharacter* c = keyCharacter ? keyCharacter() : nullptr)
            startListening(*c, WhileKeyHeld);
    });
    connect(m_key, &ListeningKey::released, this, [this] {
        if (m_waitingForServer && m_waitingMode == WhileKeyHeld)
            m_waitingForServer = nullptr;
        if (m_mode == WhileKeyHeld)
            stopListening();
    });
    // A listen asked for while the sound server is being asked starts once
    // it has answered (or says that there is no microphone).
    connect(&AudioServer::instance(), &AudioServer::probed, this, [this] {
        QPointer<DesktopCharacter> c = m_waitingForServer;
        m_waitingForServer = nullptr;
        if (c)
            startListening(*c, m_waitingMode);
    });
    // Asked now, so that the first press of the key finds the answer there.
    AudioServer::instance().probe();
    m_longest.setSingleShot(true);
    connect(&m_longest, &QTimer::timeout, this, &ListeningController::stopListening);
    m_prepareSoon.setSingleShot(true);
    m_prepareSoon.setInterval(0);
    connect(&m_prepareSoon, &QTimer::timeout, this, [this] {
        if (m_toPrepare && !isListening())
            prepare(*m_toPrepare);
    });
    connect(&m_options, &AgentOptions::listeningChanged, this, &ListeningController::applyOptions);
    applyOptions();
}

ListeningController::~ListeningController()
{
    m_microphone->close();
    m_thread->quit();
    if (m_thread->wait(QDeadlineTimer(kJoinMs))) {
        delete m_thread;
        return;
    }
    // Still decoding an utterance or loading the model: that ends in its own
    // time, and the thread then goes by itself rather than holding up the
    // UI thread here.
    QThread* thread = m_thread;
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    if (thread->isFinished())
        delete thread; // finished meanwhile (a posted deletion goes with it)
}

// Also runs once from the constructor. Grabbing releases the old key first, so a change of options
// while the key is held ends that utterance through the released signal.
void ListeningController::applyOptions()
{
    m_keyProblem.clear();
    if (!m_options.speechInput()) {
        if (isListening())
            stopListening();
        m_key->release();
        return;
    }
    QString error;
    if (!m_key->grab(m_options.listeningKey(), &error))
        m_keyProblem = error;
}

// The low ten bits of a language ID are its primary language: 0x0409 and 0x0809 both give 9, while
// 0x0407 gives 7 and is refused.
bool ListeningController::canListenIn(int32_t languageID)
{
    // Any English (primary language 9): the US English model serves them.
    return (languageID & 0x3ff) == 0x09;
}

// Lower case must come first, because the pattern keeps only small letters, digits and
// apostrophes. "Check my E-Mail!" becomes "check my e mail"; a text of punctuation alone becomes
// empty.
QString ListeningController::phraseOf(const QString& voice)
{
    static const QRegularExpression notWord(QStringLiteral("[^a-z0-9']+"));
    return voice.toLower().replace(notWord, QStringLiteral(" ")).simplified();
}

QList<ListeningController::Phrase> ListeningController::phrasesOf(const DesktopCharacter& character) const
{
    QList<Phrase> out;
    for (const AgentCommand* c : character.commandList().menuCommands()) {
        // An empty phrase means the command has no words to be called by, so it is left out.
        const QString phrase = phraseOf(c->Voice());
        if (phrase.isEmpty())
            continue;
        if (std::any_of(out.begin(), out.end(), [&](const Phrase& p) { return p.phrase == phrase; }))
            continue; // the first command with a voice text answers to it
        out.append({phrase, c->Name(), c->Voice()});
    }
    return out;
}

void ListeningController::prepare(const DesktopCharacter& character)
{
    QStringList phrases;
    for (const Phrase& p : phrasesOf(character))
        phrases << p.phrase;
    // m_prepared tells "nothing sent yet" from "an empty list was sent": without it a first empty
    // list would equal the initial one and never reach the worker.
    if (m_prepared && phrases == m_preparedPhrases)
        return;
    m_prepared = true;
    m_preparedPhrases = phrases;
    QMetaObject::invokeMethod(m_worker, [w = m_worker, phrases] { w->setPhrases(phrases); });
}

void ListeningController::setStrictVoices(const QStringList& voices)
{
    QStringList phrases;
    for (const QString& v : voices)
        phrases << phraseOf(v);
    QMetaObject::invokeMethod(m_worker, [w = m_worker, phrases] { w->setStrictPhrases(phrases); });
}

void ListeningController::attach(DesktopCharacter& character)
{
    // The lambdas hold a guarded pointer, so a character destroyed before they run is seen as
    // null.
    QPointer<DesktopCharacter> c(&character);
    connect(&character, &DesktopCharacter::listenRequested, this, [this, c] {
        if (c)
            startListening(*c, UntilSilence);
    });
    // Commands come one by one: build the search once they have all come.
    character.commandList().changed = [this, c] {
        m_toPrepare = c;
        m_prepareSoon.start();
    };
}

bool ListeningController::isListening() const
{
    return m_current >= 0;
}

// With always set, the text shows even if the user has turned the listening tip off;
// startListening uses that for the reasons it cannot listen.
void ListeningController::say(DesktopCharacter& character, const QString& text, bool brief, bool always)
{
    if (!always && !m_options.listeningTip())
        return;
    if (brief)
        m_tip->showBriefly(text, m_options.balloonFont(), character.characterArea());
    else
        m_tip->show(text, m_options.balloonFont(), character.characterArea());
}

void ListeningController::startListening(DesktopCharacter& character, Mode mode)
{
    if (isListening() || !m_options.speechInput())
        return;
    if (!canListenIn(character.LanguageID())) {
        say(character, QStringLiteral("Listening is not available in this character's language."), true, true);
        return;
    }
    if (!m_engineProblem.isEmpty()) {
        say(character, m_engineProblem, true, true);
        return;
    }
    // The microphone is opened on this thread, and opening it waits for a
    // sound server that takes the connection and never answers: the server
    // is asked on a thread of its own first.
    AudioServer& server = AudioServer::instance();
    if (!server.answers()) {
        server.probe();
        if (server.probing()) {
            m_waitingForServer = &character;
            m_waitingMode = mode;
            return;
        }
        say(character, QStringLiteral("No microphone was found."), true, true);
        return;
    }
    // From the key going down, opening the microphone included.
    m_sinceStart.start();
    QString error;
    if (!m_microphone->open(&error)) {
        say(character, error, true, true);
        return;
    }
    prepare(character);
    m_current = m_nextUtterance++;
    m_utterances.insert(m_current, {&character, phrasesOf(character)});
    m_mode = mode;
    m_flowing = false;
    m_silence.reset();
    m_longest.start(mode == WhileKeyHeld ? kLongestHoldMs : SilenceDetector::kLongestMs + 1000);
    QMetaObject::invokeMethod(m_worker, [w = m_worker, u = m_current] { w->begin(u); });
    emit listeningChanged(true);
}

void ListeningController::samples(const QByteArray& pcm)
{
    if (!isListening())
        return;
    if (!m_flowing) {
        // Only now is what the user says heard: the tip says so no sooner.
        m_flowing = true;
        m_firstSampleMs = m_sinceStart.nsecsElapsed() / 1e6;
        if (DesktopCharacter* c = m_utterances.value(m_current).character)
            say(*c, QStringLiteral("%1 is listening\u2026").arg(c->Name()), false);
        emit samplesFlowing();
    }
    QMetaObject::invokeMethod(m_worker, [w = m_worker, u = m_current, pcm] { w->feed(u, pcm); });
    if (m_mode == UntilSilence && !m_stopping &&
        m_silence.feed(reinterpret_cast<const int16_t*>(pcm.constData()), int(pcm.size() / 2)) == SilenceDetector::Ended)
        stopListening();
}

void ListeningController::stopListening()
{
    m_waitingForServer = nullptr;
    if (!isListening())
        return;
    m_longest.stop();
    const int utterance = m_current;
    m_stopping = true;
    m_microphone->close(); // hands over the last samples first
    m_stopping = false;
    m_current = -1;
    QMetaObject::invokeMethod(m_worker, [w = m_worker, utterance] { w->finish(utterance); });
    emit listeningChanged(false);
}

void ListeningController::heard(int utterance, const QString& phrase)
{
    // Taking the entry out means an utterance is answered once; an unknown number gives an empty
    // entry with a null character and ends below.
    const Utterance u = m_utterances.take(utterance);
    if (!u.character)
        return; // unloaded meanwhile
    const auto match = std::find_if(u.phrases.begin(), u.phrases.end(), [&](const Phrase& p) { return p.phrase == phrase; });
    if (phrase.isEmpty() || match == u.phrases.end()) {
        say(*u.character, QStringLiteral("Didn't understand"), true);
        emit utteranceDone(QString());
        return;
    }
    say(*u.character, QStringLiteral("Heard: %1").arg(match->voice), true);
    AgentUserInput input;
    input.Name = match->name;
    input.Voice = match->voice;
    input.CharacterID = u.character->characterID();
    // The client's handler may change commands or unload the character. match points into the
    // local copy u, so its voice text is still good for the signal after it.
    u.character->deliverCommand(input);
    emit utteranceDone(match->voice);
}

} // namespace nb
