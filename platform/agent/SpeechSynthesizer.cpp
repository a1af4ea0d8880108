#include "platform/agent/SpeechSynthesizer.h"

#include <QMutex>
#include <QRegularExpression>
#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

namespace nb {

namespace {

QMutex g_lock;
bool g_ready = false;
bool g_failed = false;
int g_rate = 22050;
// espeak's own default pace, words a minute.
constexpr int kNormalPace = 175;
SpeechSynthesizer::Utterance* g_current = nullptr;

int collect(short* wav, int samples, espeak_EVENT* events)
{
    if (!g_current)
        return 0;
    if (wav && samples > 0)
        g_current->pcm.append(reinterpret_cast<const char*>(wav), qsizetype(samples) * 2);
    for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        // Pauses come as words without length.
        if (e->type == espeakEVENT_WORD && e->length > 0) {
            SpeechSynthesizer::Word w;
            w.index = int(g_current->words.size());
            w.start = e->text_position > 0 ? e->text_position - 1 : 0;
            w.length = e->length;
            w.timeMs = e->audio_position;
            g_current->words << w;
        }
    }
    return 0;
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

SpeechSynthesizer::Utterance SpeechSynthesizer::synthesize(const QString& text, int32_t languageID)
{
    return synthesize(text, voiceFor(languageID), kNormalPace);
}

SpeechSynthesizer::Utterance SpeechSynthesizer::synthesize(const QString& text, const QString& voice, int wordsPerMinute)
{
    QMutexLocker lock(&g_lock);
    if (text.trimmed().isEmpty() || voice.isEmpty() || !ensureReady())
        return estimate(text);
    if (espeak_ng_SetVoiceByName(voice.toLatin1().constData()) != ENS_OK)
        return estimate(text);
    // The pace stays with the library: set it for every sentence.
    espeak_SetParameter(espeakRATE, qBound(80, wordsPerMinute, 450), 0);
    Utterance u;
    u.sampleRate = g_rate;
    g_current = &u;
    const QByteArray utf8 = text.toUtf8();
    const espeak_ng_STATUS st = espeak_ng_Synthesize(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                                     espeakCHARS_UTF8, nullptr, nullptr);
    espeak_ng_Synchronize();
    g_current = nullptr;
    if (st != ENS_OK || u.pcm.isEmpty())
        return estimate(text);
    u.durationMs = int(qint64(u.pcm.size() / 2) * 1000 / u.sampleRate);
    u.ok = true;
    return u;
}

} // namespace nb
