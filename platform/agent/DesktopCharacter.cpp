/*
 * Runs one character on the desktop as a queue of requests carried out one at a time. Client calls
 * go through enqueue() to startNext(), which hands each request to begin(); timers or the speech
 * player carry it on until finishCurrent() frees the queue for the next. Events for the client are
 * collected by raise() and sent by flush() from the event loop, not from within the call that
 * caused them. Once the queue is empty, checkDrain() emits IdleStart and arms the idle animations.
 * After shutdown() the object raises no more events and refuses new requests.
 */
#include "platform/agent/DesktopCharacter.h"

#include "platform/agent/AgentControl.h"
#include "platform/agent/AgentError.h"
#include "platform/agent/AgentOptions.h"
#include "platform/agent/CharacterWindow.h"
#include "platform/agent/FrameRenderer.h"
#include "platform/agent/SoundEffects.h"
#include "platform/agent/SpeechPlayer.h"
#include "platform/agent/TextBound.h"
#include "platform/agent/WordBalloon.h"
#include "runtime/forms/Accessibility.h"

#include <QGuiApplication>
#include <QMenu>
#include <QRandomGenerator>
#include <QScreen>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

namespace nb {

namespace {
// A looping animation gives way through its exit branch after this long, so
// a client waiting for the queue to drain is never kept waiting for ever.
constexpr int kLoopLimitMs = 10000;
// At this speed 225 pixels take 500 ms. From 1125 pixels on, the 2500 ms limit applies and a
// longer walk is a faster one.
constexpr int kWalkPixelsPerSecond = 450;
constexpr int kWalkMaxMs = 2500;

QThreadPool& speechPool()
{
    // A thread for each character speaking at once (a stream keeps its
    // thread while it plays); the library itself is taken in turns.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(4);
        p->setExpiryTimeout(2000);
        return p;
    }();
    return *pool;
}
} // namespace

DesktopCharacter::DesktopCharacter(QString characterID, const CharacterManifest& manifest, bool isDefault,
                                   AgentOptions& options, QObject* parent)
    : QObject(parent), m_id(std::move(characterID)), m_manifest(manifest), m_isDefault(isDefault), m_options(options),
      m_renderer(std::make_unique<FrameRenderer>(m_manifest)), m_width(int16_t(manifest.width)),
      m_height(int16_t(manifest.height))
{
    m_window = new CharacterWindow;
    m_window->setWindowTitle(m_manifest.name);
    // Screen readers hear the character by its name and every sentence it
    // says, with or without the voice and the balloon.
    nb::setAccessibleRole(m_window, QAccessible::Window);
    // A one-pixel child that ignores the mouse; it is there to carry the announcements made in
    // startSpeech().
    m_spokenText = new QWidget(m_window);
    m_spokenText->setObjectName(QStringLiteral("spokenText"));
    m_spokenText->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spokenText->setGeometry(0, 0, 1, 1);
    nb::setAccessibleRole(m_spokenText, QAccessible::Notification);
    m_window->resize(FrameRenderer::bounded(QSize(m_width, m_height)));
    // Where a character appears before the client places it.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect a = s->availableGeometry();
        m_window->move(a.right() - m_width - 40, a.bottom() - m_height - 40);
    }
    // Neither this nor the character's window has a parent, so the destructor deletes both.
    m_balloon = new WordBalloon;
    m_player = new SpeechPlayer(this);
    m_sounds = new SoundEffects(this);

    m_flushTimer.setSingleShot(true);
    // With a zero interval, everything raised in one turn of the event loop goes out together
    // after the caller has returned.
    m_flushTimer.setInterval(0);
    connect(&m_flushTimer, &QTimer::timeout, this, &DesktopCharacter::flush);
    m_frameTimer.setSingleShot(true);
    connect(&m_frameTimer, &QTimer::timeout, this, &DesktopCharacter::frameDone);
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(0);
    connect(&m_refreshTimer, &QTimer::timeout, this, &DesktopCharacter::refresh);
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, &DesktopCharacter::playIdle);
    m_mouthTimer.setSingleShot(true);
    m_mouthTimer.setInterval(140);
    connect(&m_mouthTimer, &QTimer::timeout, this, [this] {
        // Only an open mouth is closed. The value -1 means that no speech is shown and must stay
        // as it is.
        if (m_mouth > 0) {
            m_mouth = 0;
            refresh();
        }
    });
    m_moveTimer.setInterval(20);
    connect(&m_moveTimer, &QTimer::timeout, this, &DesktopCharacter::moveStep);
    connect(m_player, &SpeechPlayer::started, this, &DesktopCharacter::speechReady);
    connect(m_player, &SpeechPlayer::word, this, &DesktopCharacter::speechWord);
    connect(m_player, &SpeechPlayer::finished, this, &DesktopCharacter::speechFinished);

    connect(m_window, &CharacterWindow::dragged, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint g) {
        const int16_t shift = shiftState(m);
        raise([this, b, shift, g] { emit DragComplete(m_id, int16_t(b == Qt::LeftButton ? 1 : 2), shift, int16_t(g.x()), int16_t(g.y())); });
    });
    connect(m_window, &CharacterWindow::doubleClicked, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint g) {
        const int16_t shift = shiftState(m);
        raise([this, b, shift, g] { emit DblClick(m_id, int16_t(b == Qt::LeftButton ? 1 : 2), shift, int16_t(g.x()), int16_t(g.y())); });
    });
    connect(m_window, &CharacterWindow::menuRequested, this, &DesktopCharacter::openMenu);
    // Connected after m_balloon is created, because the handler uses it without a check.
    connect(m_window, &CharacterWindow::moved, this, [this] { m_balloon->follow(characterRect()); });

    loadSounds();
    // Without a "Resting" state the first frame of the first animation is the resting picture. The
    // character is still hidden here, so showFrame() plays no sound.
    const int rest = m_manifest.find(m_manifest.stateAnimation(QStringLiteral("Resting")));
    showFrame(rest >= 0 ? rest : 0, 0);
}

void DesktopCharacter::loadSounds()
{
    // Read ahead: an effect read on demand would sound late.
    QStringList files;
    for (const auto& a : m_manifest.animations)
        for (const auto& f : a.frames)
            if (!f.sound.isEmpty() && !files.contains(f.sound))
                files << f.sound;
    m_sounds->load(files);
}

DesktopCharacter::~DesktopCharacter()
{
    shutdown();
    // Not waited for: the synthesis keeps what it uses (the stream) alive
    // itself and stops at its next sample, and it may be held up for long
    // in the speech library's own audio set-up by a sound server that does
    // not answer.
    delete m_window;
    delete m_balloon;
}

void DesktopCharacter::shutdown()
{
    // Set before anything is stopped, so a handler reached from the calls below can neither raise
    // an event nor start a request.
    m_dead = true;
    m_queue.clear();
    m_outbox.clear();
    m_busy = false;
    m_frameTimer.stop();
    m_idleTimer.stop();
    m_moveTimer.stop();
    m_mouthTimer.stop();
    m_flushTimer.stop();
    m_player->stop();
    m_sounds->stop();
    ++m_speechGeneration;
    if (m_balloon)
        m_balloon->closeNow();
    if (m_window)
        m_window->hide();
    m_shown = false;
}

// --- requests -------------------------------------------------------------

void DesktopCharacter::Show()
{
    enqueue(Request(Request::ShowIt));
}

void DesktopCharacter::Hide()
{
    enqueue(Request(Request::HideIt));
}

void DesktopCharacter::Play(const QString& animation)
{
    // Looked up now, so that an unknown name throws to the caller. The queue holds the index,
    // which is valid only for the current manifest.
    const int a = m_manifest.find(animation);
    if (a < 0)
        throw AgentError(AgentError::UnknownAnimation,
                         QStringLiteral("%1 has no animation named \"%2\".").arg(m_manifest.name, animation));
    Request r(Request::PlayIt);
    r.animation = a;
    enqueue(r);
}

void DesktopCharacter::Speak(const QString& text)
{
    Request r(Request::SpeakIt);
    // Whatever a client passes (a quote line, a typed text) is outside
    // input: synthesis, audio and the balloon grow with it.
    r.text = TextBound::cut(text, TextBound::SpeechLength);
    enqueue(r);
}

void DesktopCharacter::MoveTo(int16_t x, int16_t y)
{
    // A hidden character with no Show waiting is placed at once, so a client can position it
    // before showing it. With a Show queued or running, the move takes its turn and is seen as a
    // walk.
    const bool showPending = std::any_of(m_queue.begin(), m_queue.end(), [](const Request& q) { return q.kind == Request::ShowIt; });
    if (!m_shown && !showPending && !(m_busy && m_current.kind == Request::ShowIt)) {
        m_window->move(x, y);
        return;
    }
    Request r(Request::MoveIt);
    r.to = QPoint(x, y);
    enqueue(r);
}

void DesktopCharacter::Stop()
{
    if (m_dead)
        return;
    const bool hadWork = m_busy || !m_queue.empty();
    // An interrupted walk ends at its destination rather than halfway, so the position is the one
    // the client asked for.
    if (m_busy && m_current.kind == Request::MoveIt) {
        m_moveTimer.stop();
        m_window->move(m_current.to);
    }
    m_queue.clear();
    // stopAnimation() drops the callback that would have finished the request, so the queue is
    // freed by hand. It is cleared before endSpeech(), so a finishCurrent() reached from there
    // does nothing. Stopping a Hide leaves the character shown without a HideEvent.
    m_busy = false;
    m_idling = false;
    m_moveTimer.stop();
    endSpeech();
    stopAnimation();
    // IdleStart follows only when there was work to drop; stopping an idle character raises
    // nothing.
    if (hadWork) {
        m_drainPending = true;
        m_flushTimer.start();
    }
}

void DesktopCharacter::enqueue(Request r)
{
    if (m_dead)
        throw AgentError(AgentError::UnknownCharacterID, QStringLiteral("The character is not loaded."));
    m_queue.push_back(std::move(r));
    if (!m_busy)
        startNext();
}

void DesktopCharacter::startNext()
{
    if (m_starting)
        return; // the loop below picks up the next request
    // A request that ends inside begin(), such as a Play while hidden, comes back here through
    // finishCurrent(). The flag turns that recursion into another turn of the loop, however many
    // such requests are queued.
    m_starting = true;
    while (!m_busy && !m_queue.empty() && !m_dead) {
        Request r = m_queue.front();
        m_queue.pop_front();
        m_busy = true;
        m_current = r;
        begin(r);
    }
    m_starting = false;
    // Only noted here. IdleStart goes out from flush(), after events already in the outbox, so a
    // HideEvent arrives before it.
    if (!m_busy && m_queue.empty()) {
        m_drainPending = true;
        m_flushTimer.start();
    }
}

void DesktopCharacter::begin(const Request& r)
{
    m_idleTimer.stop();
    // Idle animations do not set m_busy, so any request may cut them short. Their callback is
    // dropped with them, and the idle timer is armed again only when the queue has drained.
    if (m_idling) {
        m_idling = false;
        stopAnimation();
    }
    switch (r.kind) {
    case Request::ShowIt: {
        if (m_shown) {
            finishCurrent();
            return;
        }
        // Set before the first frame is drawn: showFrame() plays sounds only for a shown
        // character.
        m_shown = true;
        m_window->resize(FrameRenderer::bounded(QSize(m_width, m_height)));
        m_window->show();
        m_window->raise();
        const int a = m_manifest.find(m_manifest.stateAnimation(QStringLiteral("Showing")));
        if (a < 0) {
            // refresh() skips a hidden character, so without a Showing animation the picture has
            // to be drawn here.
            refresh();
            finishCurrent();
            return;
        }
        startAnimation(a, [this] { finishCurrent(); });
        return;
    }
    case Request::HideIt: {
        const int a = m_manifest.find(m_manifest.stateAnimation(QStringLiteral("Hiding")));
        // A Hide for a character already hidden still goes through finishHide() and raises its
        // event.
        if (!m_shown || a < 0) {
            finishHide(r.cause);
            return;
        }
        startAnimation(a, [this, cause = r.cause] { finishHide(cause); });
        return;
    }
    case Request::PlayIt:
        if (!m_shown) {
            finishCurrent();
            return;
        }
        startAnimation(r.animation, [this] { finishCurrent(); });
        return;
    case Request::SpeakIt:
        if (!m_shown) {
            finishCurrent();
            return;
        }
        startSpeech(r.text);
        return;
    case Request::MoveIt:
        if (!m_shown) {
            m_window->move(r.to);
            finishCurrent();
            return;
        }
        startMove(r.to);
        return;
    }
}

void DesktopCharacter::finishCurrent()
{
    if (!m_busy)
        return;
    m_busy = false;
    startNext();
}

void DesktopCharacter::finishHide(int16_t cause)
{
    endSpeech();
    m_shown = false;
    m_window->hide();
    m_idleTimer.stop();
    // Put in the outbox before finishCurrent(), which may start the next request at once and raise
    // events of its own.
    raise([this, cause] { emit HideEvent(m_id, cause); });
    finishCurrent();
}

// --- events ---------------------------------------------------------------

void DesktopCharacter::raise(std::function<void()> event)
{
    if (m_dead)
        return;
    m_outbox.push_back(std::move(event));
    m_flushTimer.start();
}

void DesktopCharacter::flush()
{
    // A handler may unload this character (the exit does): the object then
    // lives on until the event loop frees it, but raises nothing more.
    std::vector<std::function<void()>> events;
    // Swapped out first: a handler may raise further events, which would otherwise grow the vector
    // during the loop. Those go into the empty outbox and are sent on the next timer turn.
    events.swap(m_outbox);
    QPointer<DesktopCharacter> self(this);
    for (auto& e : events) {
        if (!self || m_dead)
            return;
        e();
    }
    if (self && !m_dead)
        checkDrain();
}

void DesktopCharacter::checkDrain()
{
    if (!m_drainPending)
        return;
    m_drainPending = false;
    // Only when nothing was queued since: a client that stops the character
    // and queues new requests in the same handler waits for those.
    if (m_busy || !m_queue.empty())
        return;
    // Armed before the signal, because a request queued by a handler passes through begin(), which
    // stops the timer again. Nothing touches the object after the signal, as a handler may unload
    // it.
    if (m_shown)
        armIdle();
    emit IdleStart(m_id);
}

// --- animation ------------------------------------------------------------

void DesktopCharacter::startAnimation(int animation, std::function<void()> done)
{
    // Expects a valid index and an animation with at least one frame. The callback runs when the
    // last frame has ended, but not when stopAnimation() or another startAnimation() cuts in.
    m_frameTimer.stop();
    m_anim = animation;
    m_frame = 0;
    m_animDone = std::move(done);
    m_animClock.start();
    showFrame(m_anim, 0);
    m_frameTimer.start(m_manifest.animations[m_anim].frames[0].duration);
}

void DesktopCharacter::stopAnimation()
{
    // The picture stays, since m_shownAnim and m_shownFrame are left alone. The callback is
    // dropped without being called, so the caller must settle the current request itself.
    m_frameTimer.stop();
    m_anim = -1;
    m_frame = -1;
    m_animDone = nullptr;
}

void DesktopCharacter::frameDone()
{
    if (m_anim < 0)
        return;
    const auto& frames = m_manifest.animations[m_anim].frames;
    const auto& f = frames[m_frame];
    int next = m_frame + 1;
    if (m_animClock.elapsed() > kLoopLimitMs) {
        // The clock keeps running, so from here on each frame takes this path. Only an exit
        // further ahead is followed, and anything else ends the animation, so it cannot loop
        // again.
        next = f.exit > m_frame ? f.exit : int(frames.size());
    } else if (!f.branches.isEmpty()) {
        // The roll is 0 to 99, and each branch not taken lowers it by its share. With branches of
        // 30 and 50 percent, a roll of 45 fails the first, becomes 15 and takes the second; 80 to
        // 99 take neither and go to the next frame.
        int roll = int(QRandomGenerator::global()->bounded(100));
        for (const auto& b : f.branches) {
            if (roll < b.probability) {
                next = b.frame;
                break;
            }
            roll -= b.probability;
        }
    }
    if (next >= frames.size()) {
        // Moved out and the state cleared before the call, because the callback may start the next
        // request and with it another animation that sets these same members.
        auto done = std::move(m_animDone);
        m_anim = -1;
        m_frame = -1;
        if (done)
            done();
        return;
    }
    m_frame = next;
    showFrame(m_anim, m_frame);
    m_frameTimer.start(frames[m_frame].duration);
}

void DesktopCharacter::showFrame(int animation, int frame)
{
    // Kept apart from m_anim, which goes back to -1 when an animation ends, so that refresh() can
    // redraw the last picture for a new size or mouth. The sound belongs to this method, and a
    // redraw does not repeat it.
    m_shownAnim = animation;
    m_shownFrame = frame;
    refresh();
    if (animation >= 0 && animation < m_manifest.animations.size() && frame >= 0 &&
        frame < m_manifest.animations[animation].frames.size()) {
        const QString& sound = m_manifest.animations[animation].frames[frame].sound;
        if (!sound.isEmpty() && m_shown && m_options.soundEffects())
            m_sounds->play(sound);
    }
}

void DesktopCharacter::scheduleRefresh()
{
    // Setting the width and then the height in one go gives a single redraw at the final size.
    m_refreshTimer.start();
}

void DesktopCharacter::refresh()
{
    // This call covers a scheduled refresh as well.
    m_refreshTimer.stop();
    const QSize size = FrameRenderer::bounded(QSize(m_width, m_height));
    if (m_window->size() != size)
        m_window->resize(size);
    m_renderer->setSize(QSize(m_width, m_height));
    if (!m_shown && !m_window->isVisible())
        return; // drawn when shown
    const auto& pic = m_renderer->frame(m_shownAnim, m_shownFrame, m_mouth);
    m_window->setPicture(pic.pixmap, pic.region);
}

QRect DesktopCharacter::characterRect() const
{
    // The drawn pixels, not the whole frame: the balloon points at the
    // character itself.
    const QRect drawn = m_window->shape().boundingRect();
    // The region is in window coordinates and is moved to the window's place on the screen. Before
    // any picture is drawn it is empty, and the whole window stands in.
    return drawn.isEmpty() ? m_window->geometry() : drawn.translated(m_window->pos());
}

QString DesktopCharacter::currentAnimation() const
{
    return m_anim >= 0 ? m_manifest.animations[m_anim].name : QString();
}

void DesktopCharacter::armIdle()
{
    if (m_manifest.stateCount(QStringLiteral("Idling")) == 0)
        return;
    // The upper bound is exclusive, hence the added one; it also keeps the range valid when both
    // delays are equal.
    m_idleTimer.start(int(QRandomGenerator::global()->bounded(m_idleMin, m_idleMax + 1)));
}

void DesktopCharacter::setIdleDelay(int minMs, int maxMs)
{
    // A maximum below the minimum is raised to it: 3000 and 1000 give exactly 3000. A timer
    // already running keeps its old delay.
    m_idleMin = qMax(0, minMs);
    m_idleMax = qMax(m_idleMin, maxMs);
}

void DesktopCharacter::playIdle()
{
    if (!m_shown || m_busy || !m_queue.empty())
        return;
    // At least one here: armIdle() does not start the timer without idle animations, and
    // replaceCharacter() stops it before changing the manifest.
    const int n = m_manifest.stateCount(QStringLiteral("Idling"));
    const int a = m_manifest.find(m_manifest.stateAnimation(QStringLiteral("Idling"), int(QRandomGenerator::global()->bounded(n))));
    if (a < 0)
        return;
    m_idling = true;
    startAnimation(a, [this] {
        m_idling = false;
        armIdle();
    });
}

// --- speech ---------------------------------------------------------------

void DesktopCharacter::startSpeech(const QString& text)
{
    const int generation = ++m_speechGeneration;
    m_speechText = text;
    nb::announceText(m_spokenText, text);
    // Read when the sentence starts, not when it was queued, so a language change also applies to
    // sentences still waiting.
    const int32_t lang = m_languageID;
    // The voice plays while the rest is synthesised; stopping the player
    // stops the synthesis.
    auto stream = std::make_shared<SpeechStream>(SpeechSynthesizer::StreamAheadBytes);
    // The task holds copies and a share of the stream but not this object, so it may outlive the
    // character.
    m_synth = QtConcurrent::run(&speechPool(), [text, lang, stream] { SpeechSynthesizer::stream(text, lang, *stream); });
    Q_UNUSED(generation);
    const int a = m_manifest.find(m_manifest.stateAnimation(QStringLiteral("Speaking")));
    if (a >= 0) {
        // Ends any animation, so that frameDone() cannot replace the pose.
        m_anim = -1;
        m_frameTimer.stop();
        // Holds the speaking pose; the mouth follows the words.
        showFrame(a, 0);
    }
    m_mouth = m_manifest.mouths.isEmpty() ? -1 : 0;
    refresh();
    // Played with the voice turned off too: the player's finished signal is what completes the
    // request, and its word signals drive the balloon and the mouth.
    m_player->play(stream, m_options.speechOutput());
}

void DesktopCharacter::speechReady()
{
    // A start that arrives after the speech was stopped must not open a balloon.
    if (m_dead || !m_busy || m_current.kind != Request::SpeakIt)
        return;
    if (m_options.balloon())
        m_balloon->begin(m_speechText, m_options.balloonFont(), characterRect());
}

void DesktopCharacter::speechWord(const SpeechStream::Word& w)
{
    const int index = w.index;
    m_balloon->reveal(w.start + w.length);
    if (!m_manifest.mouths.isEmpty()) {
        // With three mouths the words alternate between 1 and 2; with two the mouth is always 1,
        // and with a single one it is 0. The timer closes it after 140 ms unless the next word
        // comes sooner and restarts it.
        m_mouth = m_manifest.mouths.size() > 2 ? 1 + (index % 2) : int(m_manifest.mouths.size()) - 1;
        refresh();
        m_mouthTimer.start();
    }
    emit wordSpoken(index);
}

void DesktopCharacter::speechFinished()
{
    if (m_balloon->isVisible())
        m_balloon->finish();
    m_mouthTimer.stop();
    m_mouth = -1;
    refresh();
    finishCurrent();
}

void DesktopCharacter::endSpeech()
{
    ++m_speechGeneration;
    m_player->stop();
    m_mouthTimer.stop();
    m_balloon->closeNow();
    if (m_mouth != -1) {
        m_mouth = -1;
        refresh();
    }
}

// --- walking --------------------------------------------------------------

void DesktopCharacter::startMove(QPoint to)
{
    m_moveFrom = m_window->pos();
    m_moveTo = to;
    const double dx = m_moveTo.x() - m_moveFrom.x(), dy = m_moveTo.y() - m_moveFrom.y();
    const double distance = std::hypot(dx, dy);
    if (distance < 1) {
        finishCurrent();
        return;
    }
    m_moveMs = int(qMin<double>(kWalkMaxMs, 1000.0 * distance / kWalkPixelsPerSecond));
    // The larger distance picks the direction and a tie counts as sideways: 30 pixels left and 20
    // down plays MovingLeft.
    const QString state = std::abs(dx) >= std::abs(dy) ? (dx < 0 ? QStringLiteral("MovingLeft") : QStringLiteral("MovingRight"))
                                                       : (dy < 0 ? QStringLiteral("MovingUp") : QStringLiteral("MovingDown"));
    const int a = m_manifest.find(m_manifest.stateAnimation(state));
    if (a >= 0)
        startAnimation(a, [] {});
    m_moveClock.start();
    m_moveTimer.start();
}

void DesktopCharacter::moveStep()
{
    // The place follows from the elapsed time and the starting point, so late ticks do not slow
    // the walk and rounding does not add up.
    const double t = qMin(1.0, double(m_moveClock.elapsed()) / qMax(1, m_moveMs));
    const QPointF p = m_moveFrom + (m_moveTo - m_moveFrom) * t;
    m_window->move(p.toPoint());
    if (t >= 1.0) {
        m_moveTimer.stop();
        m_window->move(m_moveTo.toPoint());
        stopAnimation();
        const int rest = m_manifest.find(m_manifest.stateAnimation(QStringLiteral("Resting")));
        if (rest >= 0)
            showFrame(rest, 0);
        finishCurrent();
    } else if (m_anim < 0) {
        // The walk outlasts its animation: keep walking.
        const int a = m_shownAnim;
        if (a >= 0)
            startAnimation(a, [] {});
    }
}

// --- properties -----------------------------------------------------------

int16_t DesktopCharacter::Left() const { return int16_t(qBound(-32768, m_window->x(), 32767)); }
int16_t DesktopCharacter::Top() const { return int16_t(qBound(-32768, m_window->y(), 32767)); }

// During a walk this lasts only until the next step, which places the window from the walk's own
// start and end.
void DesktopCharacter::setLeft(int16_t x) { m_window->move(x, m_window->y()); }
void DesktopCharacter::setTop(int16_t y) { m_window->move(m_window->x(), y); }

void DesktopCharacter::setWidth(int16_t width)
{
    if (width < 1)
        throw AgentError(AgentError::InvalidValue, QStringLiteral("The width must be at least one pixel."));
    m_width = width;
    scheduleRefresh();
}

void DesktopCharacter::setHeight(int16_t height)
{
    if (height < 1)
        throw AgentError(AgentError::InvalidValue, QStringLiteral("The height must be at least one pixel."));
    m_height = height;
    scheduleRefresh();
}

bool DesktopCharacter::Visible() const
{
    // A Show counts from the moment it is queued, while a Hide counts only once it has finished.
    if (m_busy && m_current.kind == Request::ShowIt)
        return true;
    for (const Request& r : m_queue)
        if (r.kind == Request::ShowIt)
            return true;
    return m_shown;
}

void DesktopCharacter::setLanguageID(int32_t languageID)
{
    if (!SpeechSynthesizer::hasVoice(languageID))
        throw AgentError(AgentError::InvalidValue, QStringLiteral("There is no voice for language %1.").arg(languageID));
    m_languageID = languageID;
}

void DesktopCharacter::replaceCharacter(const CharacterManifest& manifest)
{
    const bool wasShown = m_shown;
    // Stopped first, since the queued requests and the running animation hold indexes into the old
    // manifest.
    Stop();
    m_idleTimer.stop();
    m_idling = false;
    m_manifest = manifest;
    m_renderer = std::make_unique<FrameRenderer>(m_manifest);
    m_width = int16_t(manifest.width);
    m_height = int16_t(manifest.height);
    m_window->setWindowTitle(m_manifest.name);
    loadSounds();
    const int rest = m_manifest.find(m_manifest.stateAnimation(QStringLiteral("Resting")));
    showFrame(rest >= 0 ? rest : 0, 0);
    // Stop() leads to a new idle timer only if it had work to drop, so the timer is armed here for
    // a character that was idle.
    if (wasShown)
        armIdle();
}

// --- the pop-up menu ------------------------------------------------------

QMenu* DesktopCharacter::createMenu()
{
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("CharacterMenu"));
    for (const AgentCommand* c : m_commands.menuCommands()) {
        QAction* a = menu->addAction(c->Caption());
        // The name is copied because the command may be removed while the menu is open.
        const QString name = c->Name();
        connect(a, &QAction::triggered, this, [this, name] {
            AgentUserInput input;
            input.Name = name;
            input.CharacterID = m_id;
            raise([this, input] { emit Command(input); });
        });
    }
    menu->addSeparator();
    if (m_options.speechInput()) {
        QAction* listen = menu->addAction(QStringLiteral("Listen"));
        connect(listen, &QAction::triggered, this, &DesktopCharacter::listenRequested);
    }
    QAction* hide = menu->addAction(QStringLiteral("Hide"));
    connect(hide, &QAction::triggered, this, &DesktopCharacter::userHide);
    return menu;
}

void DesktopCharacter::deliverCommand(const AgentUserInput& input)
{
    raise([this, input] { emit Command(input); });
}

void DesktopCharacter::openMenu(QPoint global)
{
    QMenu* menu = createMenu();
    // No one else keeps the menu, so it deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(global);
}

void DesktopCharacter::userHide()
{
    if (m_dead || !m_shown)
        return;
    Stop();
    // Stop() may have marked the dropped work as drained. The hide ends with a drain of its own,
    // so IdleStart comes once, after the HideEvent.
    m_drainPending = false;
    Request r(Request::HideIt);
    r.cause = AgentControl::UserHid;
    m_queue.push_back(r);
    startNext();
}

int16_t DesktopCharacter::shiftState(Qt::KeyboardModifiers m) const
{
    // The bits add up: Shift with Control gives 3, Control with Alt gives 6.
    int16_t s = 0;
    if (m & Qt::ShiftModifier)
        s |= 1;
    if (m & Qt::ControlModifier)
        s |= 2;
    if (m & Qt::AltModifier)
        s |= 4;
    return s;
}

} // namespace nb
