#include "platform/agent/Microphone.h"

#include "platform/agent/AudioServer.h"

#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

namespace nb {

namespace {
const char* const kNoMicrophone = "No microphone was found.";
const char* const kCannotOpen = "The microphone cannot be opened.";
// Small pieces: the first samples come soon after the recording starts and
// the result close behind the last word.
constexpr uint32_t kFragmentBytes = Microphone::kSampleRate * 2 / 50; // 20 ms
// More than a listen can last waiting for the UI thread: a server sending
// faster than time passes is not a microphone.
constexpr qsizetype kMostPendingBytes = Microphone::kSampleRate * 2 * 30;
} // namespace

// Everything below the mutex is touched on the client library's thread, or
// on the UI thread with the library's loop locked.
struct Microphone::Link
{
    enum class Source { Unknown, Present, Absent };

    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    QPointer<Microphone> owner;
    std::atomic<bool> dead{false};
    std::atomic<Source> source{Source::Unknown};
    QByteArray defaultSource;
    bool wantRecording = false;
    // Server and source looked up since the last change.
    int lookups = 0;
    // Lookups under way. The library forgets a question asked of a server
    // that goes, so they are kept here rather than freed by the answer.
    struct Ask
    {
        Link* link;
        int lookup;
    };
    std::vector<std::unique_ptr<Ask>> asks;
    // A server that tells of changes and does not answer gets no more
    // questions than these; the last change is asked about once it does.
    static constexpr size_t kMostAsks = 8;
    bool askAgain = false;

    std::mutex mutex;
    QByteArray pending;
    bool flushPosted = false;

    ~Link()
    {
        if (!loop)
            return;
        pa_threaded_mainloop_lock(loop);
        dropStream();
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_set_subscribe_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
        pa_threaded_mainloop_unlock(loop);
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
    }

    // Library thread from here on, or the loop locked.
    void post(void (Microphone::*what)(), const QString& message = {})
    {
        if (!owner)
            return;
        Microphone* const m = owner;
        if (what)
            QMetaObject::invokeMethod(m, what, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(m, [m, message] { m->fail(message); }, Qt::QueuedConnection);
    }

    void failRecording(const char* message)
    {
        const bool wanted = wantRecording;
        wantRecording = false;
        dropStream();
        if (wanted)
            post(nullptr, QString::fromLatin1(message));
    }

    void dropStream()
    {
        if (!stream)
            return;
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_read_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
    }

    // Takes what the stream holds into pending.
    void read()
    {
        if (!stream)
            return;
        for (;;) {
            const void* data = nullptr;
            size_t bytes = 0;
            if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
                return;
            bool post = false;
            bool flooded = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                flooded = pending.size() + qsizetype(bytes) > kMostPendingBytes;
                if (flooded)
                    pending.clear();
                else if (data)
                    pending.append(static_cast<const char*>(data), qsizetype(bytes));
                else // a hole: silence in its place keeps the timing
                    pending.append(QByteArray(qsizetype(bytes), '\0'));
                post = !flooded && !flushPosted;
                flushPosted = flushPosted || post;
            }
            if (flooded) {
                failRecording(kCannotOpen);
                return;
            }
            pa_stream_drop(stream);
            if (post)
                this->post(&Microphone::flush);
        }
    }

    void startRecording()
    {
        if (!wantRecording || stream || !context || pa_context_get_state(context) != PA_CONTEXT_READY)
            return;
        if (source == Source::Unknown)
            return; // once the lookup has answered
        if (source == Source::Absent) {
            failRecording(kNoMicrophone);
            return;
        }
        const pa_sample_spec format{PA_SAMPLE_S16LE, uint32_t(Microphone::kSampleRate), 1};
        stream = pa_stream_new(context, "Listening", &format, nullptr);
        if (!stream) {
            failRecording(kCannotOpen);
            return;
        }
        pa_stream_set_state_callback(stream, &Link::onStreamState, this);
        pa_stream_set_read_callback(stream, [](pa_stream*, size_t, void* self) { static_cast<Link*>(self)->read(); }, this);
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
        attr.fragsize = kFragmentBytes;
        // Not corked: samples flow as soon as the server has the stream.
        const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_UNMUTED);
        if (pa_stream_connect_record(stream, defaultSource.constData(), &attr, flags) < 0)
            failRecording(kCannotOpen);
    }

    static void onStreamState(pa_stream* s, void* self)
    {
        auto* link = static_cast<Link*>(self);
        const pa_stream_state_t state = pa_stream_get_state(s);
        // The samples are taken as what was asked for: anything else the
        // server settles on is not used.
        if (state == PA_STREAM_READY) {
            const pa_sample_spec* got = pa_stream_get_sample_spec(s);
            if (!got || got->format != PA_SAMPLE_S16LE || got->rate != uint32_t(Microphone::kSampleRate) || got->channels != 1)
                link->failRecording(kCannotOpen);
            return;
        }
        // No such source: it went before the server told of it.
        if (state == PA_STREAM_FAILED && pa_context_errno(pa_stream_get_context(s)) == PA_ERR_NOENTITY)
            link->failRecording(kNoMicrophone);
        else if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
            link->failRecording(kCannotOpen);
    }

    // Which source is the default and whether it is a microphone rather
    // than the monitor of an output.
    void lookUp()
    {
        const int lookup = ++lookups;
        if (asks.size() >= kMostAsks) {
            askAgain = true;
            return;
        }
        asks.push_back(std::make_unique<Ask>(Ask{this, lookup}));
        Ask* const ask = asks.back().get();
        pa_operation* op = pa_context_get_server_info(
            context,
            [](pa_context* c, const pa_server_info* info, void* a) {
                auto* ask = static_cast<Ask*>(a);
                Link* link = ask->link;
                if (ask->lookup != link->lookups || !info || !info->default_source_name) {
                    if (ask->lookup == link->lookups)
                        link->sourceKnown(false);
                    link->forget(ask);
                    return;
                }
                link->defaultSource = QByteArray(info->default_source_name);
                pa_operation* op = pa_context_get_source_info_by_name(
                    c, info->default_source_name,
                    [](pa_context*, const pa_source_info* source, int eol, void* a) {
                        auto* ask = static_cast<Ask*>(a);
                        if (ask->lookup == ask->link->lookups) {
                            if (source)
                                ask->link->sourceKnown(source->monitor_of_sink == PA_INVALID_INDEX);
                            else if (eol != 0 && ask->link->source == Source::Unknown)
                                ask->link->sourceKnown(false);
                        }
                        if (eol != 0)
                            ask->link->forget(ask);
                    },
                    ask);
                if (op)
                    pa_operation_unref(op);
                else {
                    link->sourceKnown(false);
                    link->forget(ask);
                }
            },
            ask);
        if (op)
            pa_operation_unref(op);
        else
            forget(ask);
    }

    void forget(Ask* ask)
    {
        asks.erase(std::find_if(asks.begin(), asks.end(), [ask](const auto& a) { return a.get() == ask; }));
        if (askAgain && context && pa_context_get_state(context) == PA_CONTEXT_READY) {
            askAgain = false;
            lookUp();
        }
    }

    void sourceKnown(bool present)
    {
        source = present ? Source::Present : Source::Absent;
        startRecording();
    }

    static void onContextState(pa_context* c, void* self)
    {
        auto* link = static_cast<Link*>(self);
        const pa_context_state_t state = pa_context_get_state(c);
        if (state == PA_CONTEXT_READY) {
            pa_context_set_subscribe_callback(
                c,
                [](pa_context*, pa_subscription_event_type_t, uint32_t, void* self) {
                    auto* link = static_cast<Link*>(self);
                    link->source = Source::Unknown;
                    link->lookUp();
                },
                link);
            if (pa_operation* op = pa_context_subscribe(
                    c, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SOURCE), nullptr, nullptr))
                pa_operation_unref(op);
            link->lookUp();
        } else if (!PA_CONTEXT_IS_GOOD(state)) {
            link->dead = true;
            link->source = Source::Absent;
            link->failRecording(kNoMicrophone);
        }
    }
};

Microphone::Microphone(QObject* parent) : QObject(parent)
{
    // Connected once the server is known to answer, so the first listen
    // finds the connection there.
    connect(&AudioServer::instance(), &AudioServer::probed, this, [this] {
        if (AudioServer::instance().answers() && !m_link)
            connectToServer();
    });
    if (AudioServer::instance().answers())
        connectToServer();
}

Microphone::~Microphone()
{
    if (m_link) {
        pa_threaded_mainloop_lock(m_link->loop);
        m_link->owner = nullptr;
        m_link->wantRecording = false;
        pa_threaded_mainloop_unlock(m_link->loop);
    }
    m_link.reset();
}

void Microphone::connectToServer()
{
    m_link.reset();
    auto link = std::make_shared<Link>();
    link->owner = this;
    link->loop = pa_threaded_mainloop_new();
    if (!link->loop)
        return;
    link->context = pa_context_new(pa_threaded_mainloop_get_api(link->loop), "Nimbrelle");
    if (!link->context)
        return;
    pa_context_set_state_callback(link->context, &Link::onContextState, link.get());
    // Connecting only starts here; the library's thread carries it on.
    if (pa_context_connect(link->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
        || pa_threaded_mainloop_start(link->loop) < 0) {
        pa_context_unref(link->context);
        link->context = nullptr;
        return;
    }
    m_link = std::move(link);
}

bool Microphone::open(QString* error)
{
    if (m_open)
        return true;
    // The server may have gone since, and a server that does not answer is
    // not connected to at all.
    if (!AudioServer::instance().answers()) {
        *error = QString::fromLatin1(kNoMicrophone);
        return false;
    }
    if (!m_link || m_link->dead)
        connectToServer();
    if (!m_link) {
        *error = QString::fromLatin1(kCannotOpen);
        return false;
    }
    if (m_link->source == Link::Source::Absent) {
        *error = QString::fromLatin1(kNoMicrophone);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_link->mutex);
        m_link->pending.clear();
    }
    pa_threaded_mainloop_lock(m_link->loop);
    m_link->wantRecording = true;
    m_link->startRecording();
    const bool failedAtOnce = !m_link->wantRecording;
    pa_threaded_mainloop_unlock(m_link->loop);
    if (failedAtOnce) {
        *error = QString::fromLatin1(m_link->source == Link::Source::Absent ? kNoMicrophone : kCannotOpen);
        return false;
    }
    m_open = true;
    return true;
}

void Microphone::flush()
{
    if (!m_link)
        return;
    QByteArray pcm;
    {
        std::lock_guard<std::mutex> lock(m_link->mutex);
        pcm.swap(m_link->pending);
        m_link->flushPosted = false;
        // Half a sample: the rest comes with the next piece.
        if (pcm.size() % 2) {
            m_link->pending = pcm.right(1);
            pcm.chop(1);
        }
    }
    if (m_open && !pcm.isEmpty())
        emit samples(pcm);
}

void Microphone::fail(const QString& message)
{
    if (!m_open)
        return;
    close();
    emit failed(message);
}

void Microphone::close()
{
    if (!m_open)
        return;
    pa_threaded_mainloop_lock(m_link->loop);
    m_link->read();
    m_link->wantRecording = false;
    m_link->dropStream();
    pa_threaded_mainloop_unlock(m_link->loop);
    flush();
    m_open = false;
    std::lock_guard<std::mutex> lock(m_link->mutex);
    m_link->pending.clear();
}

} // namespace nb
