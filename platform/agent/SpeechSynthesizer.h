#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

namespace nb {

// Text to speech through libespeak-ng, synthesised in one go into memory:
// 16-bit mono PCM plus the instant each word begins, for lip sync and the
// word balloon. The library is process-wide, so calls are serialised; any
// thread may call.
class SpeechSynthesizer
{
public:
    struct Word
    {
        int index = 0;   // 0-based among the words of the text
        int start = 0;   // character position in the text
        int length = 0;  // in characters
        int timeMs = 0;  // when the voice reaches it
    };
    struct Utterance
    {
        QByteArray pcm;  // signed 16-bit little-endian mono
        int sampleRate = 22050;
        QList<Word> words;
        int durationMs = 0;
        bool ok = false; // false: no voice; words and duration are estimated
    };

    // The espeak voice for a language ID; empty when the component has none.
    static QString voiceFor(int32_t languageID);
    static bool hasVoice(int32_t languageID) { return !voiceFor(languageID).isEmpty(); }

    static Utterance synthesize(const QString& text, int32_t languageID);
    // In a given espeak voice (e.g. "en-us+m3") and pace (words a minute).
    static Utterance synthesize(const QString& text, const QString& voice, int wordsPerMinute);
    // Word timing without a voice: a steady speaking pace.
    static Utterance estimate(const QString& text);
};

} // namespace nb
