#include "platform/agent/SpeechSynthesizer.h"

#include <QMutex>
#include <QRegularExpression>
#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <mutex>

// espeak-ng opens an audio device through pcaudiolib when its output is set
// up, even in the synchronous mode used here, where the samples come back to
// the program and the device is never used. Opening it connects to the sound
// server and waits there (30 s for one that takes the connection and never
// answers), holding up the first speech. This definition, in the program
// itself, is found before pcaudiolib's: the library gets no device.
struct audio_object;
extern "C" audio_object* create_audio_device_object(const char*, const char*, const char*)
{
    return nullptr;
}

namespace nb {

namespace {

QMutex g_lock;
bool g_ready = false;
bool g_failed = false;
int g_rate = 22050;
// The voice and pace the library was last given.
QString g_voice;
int g_pace = 0;
// espeak's own default pace, words a minute.
constexpr int kNormalPace = 175;
// A sentence without an end is synthesised in parts of about this many
// characters, so no one part keeps the library for long.
constexpr qsizetype kLongestPart = 400;

// The sentence being synthesised: where its words and samples go.
struct Part
{
    SpeechStream* out = nullptr;
    int textOffset = 0; // of the part in the whole text
    int timeOffsetMs = 0; // of its first sample in the whole voice
};
Part* g_part = nullptr;

int collect(short* wav, int samples, espeak_EVENT* events)
{
    Part* part = g_part;
    if (!part)
        return 0;
    // Words first: the player may reach the samples the moment they are in.
    for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        // Pauses come as words without length.
        if (e->type == espeakEVENT_WORD && e->length > 0) {
            SpeechStream::Word w;
            w.start = part->textOffset + (e->text_position > 0 ? e->text_position - 1 : 0);
            w.length = e->length;
            w.timeMs = part->timeOffsetMs + e->audio_position;
            part->out->addWord(w);
        }
    }
    // Waits here while the buffer is full; a stop makes espeak give up.
    if (wav && samples > 0 && !part->out->pcm().write(reinterpret_cast<const char*>(wav), qint64(samples) * 2))
        return 1;
    return part->out->cancelled() ? 1 : 0;
}

bool ensureReady()
{
    if (g_ready || g_failed)
        return g_ready;
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    if (espeak_ng_Initialize(&context) != ENS_OK) {
        espeak_ng_ClearErrorContext(&context);
        g_failed = true;
        return false;
    }
    if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) != ENS_OK) {
        g_failed = true;
        return false;
    }
    g_rate = espeak_ng_GetSampleRate();
    espeak_SetSynthCallback(collect);
    g_ready = true;
    return true;
}

// Takes the library, giving up when the stream is stopped meanwhile: another
// stream may hold it while its own buffer is full.
bool lockFor(const SpeechStream& out)
{
    while (!g_lock.tryLock(20))
        if (out.cancelled())
            return false;
    return true;
}

// The text cut after each sentence end (and any long run cut near a space):
// the start of every part.
QList<qsizetype> partStarts(const QString& text)
{
    QList<qsizetype> starts{0};
    qsizetype lastSpace = -1;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const QChar c = text[i], next = text[i + 1];
        const bool end = c == u'\n' || ((c == u'.' || c == u'!' || c == u'?' || c == QChar(0x2026)) && next.isSpace());
        if (next.isSpace())
            lastSpace = i + 1;
        if (end) {
            starts << i + 1;
            lastSpace = -1;
        } else if (i + 1 - starts.last() >= kLongestPart) {
            // Never inside a surrogate pair.
            qsizetype at = lastSpace > starts.last() ? lastSpace : i + 1;
            if (text[at].isLowSurrogate())
                ++at;
            if (at < text.size() && at > starts.last())
                starts << at;
            lastSpace = -1;
        }
    }
    return starts;
}

} // namespace

QString SpeechSynthesizer::voiceFor(int32_t languageID)
{
    switch (languageID) {
    case 1033: return QStringLiteral("en-us");
    case 2057: return QStringLiteral("en");
    case 1049: return QStringLiteral("ru");
    default: return {};
    }
}

SpeechSynthesizer::Utterance SpeechSynthesizer::estimate(const QString& text)
{
    // About 170 words a minute, longer words taking a little longer.
    Utterance u;
    static const QRegularExpression word(QStringLiteral("\\S+"));
    int t = 0;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        Word w;
        w.index = int(u.words.size());
        w.start = int(m.capturedStart());
        w.length = int(m.capturedLength());
        w.timeMs = t;
        u.words << w;
        t += 220 + 35 * int(qMin<qsizetype>(m.capturedLength(), 12));
    }
    u.durationMs = t;
    return u;
}

void SpeechSynthesizer::stream(const QString& text, int32_t languageID, SpeechStream& out)
{
    stream(text, voiceFor(languageID), kNormalPace, out);
}

void SpeechSynthesizer::stream(const QString& text, const QString& voice, int wordsPerMinute, SpeechStream& out)
{
    auto estimated = [&] {
        const Utterance e = estimate(text);
        out.finishEstimated(e.words, e.durationMs);
    };
    if (text.trimmed().isEmpty() || voice.isEmpty()) {
        estimated();
        return;
    }
    const int pace = qBound(80, wordsPerMinute, 450);
    const QList<qsizetype> starts = partStarts(text);
    const qint64 limit = out.pcm().limit();
    bool failed = false;
    for (int i = 0; i < starts.size() && !failed; ++i) {
        // The next sentence once the player has eaten into the last one.
        if (limit > 0 && !out.pcm().waitBelow(limit / 2))
            return;
        if (!lockFor(out))
            return;
        const std::unique_lock<QMutex> lock(g_lock, std::adopt_lock);
        if (!ensureReady()) {
            failed = true;
            break;
        }
        if (voice != g_voice) {
            if (espeak_ng_SetVoiceByName(voice.toLatin1().constData()) != ENS_OK) {
                g_voice.clear();
                failed = true;
                break;
            }
            g_voice = voice;
            g_pace = 0;
        }
        // The pace stays with the library, and the voice resets it.
        if (pace != g_pace) {
            espeak_SetParameter(espeakRATE, pace, 0);
            g_pace = pace;
        }
        out.setSampleRate(g_rate);
        const qsizetype from = starts[i], to = i + 1 < starts.size() ? starts[i + 1] : text.size();
        const QByteArray utf8 = text.mid(from, to - from).toUtf8();
        Part part;
        part.out = &out;
        part.textOffset = int(from);
        part.timeOffsetMs = int(out.pcm().written() / 2 * 1000 / g_rate);
        g_part = &part;
        const espeak_ng_STATUS st = espeak_ng_Synthesize(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                                         espeakCHARS_UTF8, nullptr, nullptr);
        espeak_ng_Synchronize();
        g_part = nullptr;
        if (out.cancelled())
            return;
        failed = st != ENS_OK;
    }
    // What was heard stays; with nothing heard the words follow the clock.
    if (out.pcm().written() == 0)
        estimated();
    else
        out.finishVoiced();
}

SpeechSynthesizer::Utterance SpeechSynthesizer::synthesize(const QString& text, int32_t languageID)
{
    return synthesize(text, voiceFor(languageID), kNormalPace);
}

SpeechSynthesizer::Utterance SpeechSynthesizer::synthesize(const QString& text, const QString& voice, int wordsPerMinute)
{
    SpeechStream s;
    stream(text, voice, wordsPerMinute, s);
    Utterance u;
    u.sampleRate = s.sampleRate();
    u.words = s.words();
    u.durationMs = s.durationMs();
    u.ok = s.voiced();
    u.pcm.resize(qsizetype(s.pcm().held()));
    s.pcm().read(u.pcm.data(), u.pcm.size());
    return u;
}

} // namespace nb
