#pragma once
#include "platform/agent/AgentCharacter.h"
#include "platform/agent/AgentUserInput.h"
#include "platform/agent/CharacterCommands.h"
#include "platform/agent/CharacterManifest.h"
#include "platform/agent/SpeechSynthesizer.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

class QMenu;
class QWidget;

namespace nb {

class AgentOptions;
class CharacterWindow;
class FrameRenderer;
class SoundEffects;
class SpeechPlayer;
class WordBalloon;

// A loaded character: its window, its request queue and the player that
// carries the requests out (see AgentControl.h for the rules). Events are
// gathered while requests run and raised together from the event loop, never
// from inside a client's call.
class DesktopCharacter : public QObject, public AgentCharacter
{
    Q_OBJECT
public:
    DesktopCharacter(QString characterID, const CharacterManifest& manifest, bool isDefault, AgentOptions& options,
                     QObject* parent = nullptr);
    ~DesktopCharacter() override;

    void Show() override;
    void Hide() override;
    void Play(const QString& animation) override;
    void Speak(const QString& text) override;
    void MoveTo(int16_t x, int16_t y) override;
    void Stop() override;

    int16_t Left() const override;
    void setLeft(int16_t x) override;
    int16_t Top() const override;
    void setTop(int16_t y) override;
    int16_t Width() const override { return m_width; }
    void setWidth(int16_t width) override;
    int16_t Height() const override { return m_height; }
    void setHeight(int16_t height) override;

    bool Visible() const override;
    QString Name() const override { return m_manifest.name; }
    QString Description() const override { return m_manifest.description; }
    QString GUID() const override { return m_manifest.identifier; }
    int32_t LanguageID() const override { return m_languageID; }
    void setLanguageID(int32_t languageID) override;
    QStringList AnimationNames() const override { return m_manifest.animationNames(); }
    AgentCommands& Commands() override { return m_commands; }

    // Loaded without a file: follows the user's default character.
    bool isDefault() const { return m_isDefault; }
    // Becomes another character in place (default character change): same
    // ID, commands, place and visibility; the queue is dropped.
    void replaceCharacter(const CharacterManifest& manifest);
    // Closes the windows and stops raising events (before being freed).
    void shutdown();

    // For tests and screenshots.
    CharacterWindow* window() const { return m_window; }
    WordBalloon* balloon() const { return m_balloon; }
    FrameRenderer* renderer() const { return m_renderer.get(); }
    SpeechPlayer* player() const { return m_player; }
    // The synthesiser is still at work on the last sentence.
    bool synthesizing() const { return m_synth.isRunning(); }
    QString currentAnimation() const;
    int queueLength() const { return int(m_queue.size()) + (m_busy ? 1 : 0); }
    int mouth() const { return m_mouth; }
    // How long an idle character waits before an idle animation (ms).
    void setIdleDelay(int minMs, int maxMs);
    bool idleScheduled() const { return m_idleTimer.isActive(); }
    // The pop-up menu as it would open now; the caller owns it.
    QMenu* createMenu();

    // For listening: the commands, where the character is drawn, and the
    // Command event of a heard command (raised from the event loop).
    const QString& characterID() const { return m_id; }
    CharacterCommands& commandList() { return m_commands; }
    const CharacterCommands& commandList() const { return m_commands; }
    QRect characterArea() const { return characterRect(); }
    void deliverCommand(const AgentUserInput& input);

signals:
    void Command(const nb::AgentUserInput& userInput);
    void IdleStart(const QString& characterID);
    void HideEvent(const QString& characterID, int16_t cause);
    void DragComplete(const QString& characterID, int16_t button, int16_t shift, int16_t x, int16_t y);
    void DblClick(const QString& characterID, int16_t button, int16_t shift, int16_t x, int16_t y);
    // Every word the voice reaches (index among the sentence's words).
    void wordSpoken(int index);
    // "Listen" on the pop-up menu.
    void listenRequested();

private:
    struct Request
    {
        enum Kind { ShowIt, HideIt, PlayIt, SpeakIt, MoveIt };
        explicit Request(Kind k) : kind(k) {}
        Kind kind;
        int animation = -1;
        QString text;
        QPoint to;
        int16_t cause = 3;
    };

    void enqueue(Request r);
    void startNext();
    void begin(const Request& r);
    void finishCurrent();
    void raise(std::function<void()> event);
    void flush();
    void checkDrain();

    void startAnimation(int animation, std::function<void()> done);
    void stopAnimation();
    void frameDone();
    void showFrame(int animation, int frame);
    void refresh();
    void scheduleRefresh();
    void armIdle();
    void playIdle();

    void startSpeech(const QString& text);
    void speechReady();
    void speechWord(const SpeechStream::Word& word);
    void speechFinished();
    void endSpeech();

    void loadSounds();
    void startMove(QPoint to);
    void moveStep();
    void finishHide(int16_t cause);
    void userHide();
    void openMenu(QPoint global);
    int16_t shiftState(Qt::KeyboardModifiers m) const;
    QRect characterRect() const;

    QString m_id;
    CharacterManifest m_manifest;
    bool m_isDefault;
    AgentOptions& m_options;
    CharacterCommands m_commands;
    std::unique_ptr<FrameRenderer> m_renderer;
    CharacterWindow* m_window = nullptr;
    WordBalloon* m_balloon = nullptr;
    QWidget* m_spokenText = nullptr; // the live text a screen reader reads
    SpeechPlayer* m_player = nullptr;
    SoundEffects* m_sounds = nullptr;

    int16_t m_width, m_height;
    int32_t m_languageID = 1033;
    bool m_shown = false;
    bool m_dead = false;

    std::deque<Request> m_queue;
    bool m_busy = false;
    bool m_starting = false;
    Request m_current{Request::PlayIt};
    std::vector<std::function<void()>> m_outbox;
    QTimer m_flushTimer;
    bool m_drainPending = false;

    // Animation player.
    int m_anim = -1, m_frame = -1;
    int m_shownAnim = -1, m_shownFrame = -1;
    int m_mouth = -1;
    QTimer m_frameTimer;
    QElapsedTimer m_animClock;
    std::function<void()> m_animDone;
    bool m_refreshPending = false;
    QTimer m_refreshTimer;
    QTimer m_idleTimer;
    bool m_idling = false;
    int m_idleMin = 7000, m_idleMax = 15000;

    // Speech.
    QFuture<void> m_synth;
    int m_speechGeneration = 0;
    QString m_speechText;
    QTimer m_mouthTimer;

    // Walking.
    QTimer m_moveTimer;
    QPointF m_moveFrom, m_moveTo;
    QElapsedTimer m_moveClock;
    int m_moveMs = 0;
};

} // namespace nb
