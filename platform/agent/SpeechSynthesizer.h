#pragma once
#include "platform/agent/SpeechStream.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

namespace nb {

// Text to speech through libespeak-ng: 16-bit mono PCM plus the instant
// each word begins, for lip sync and the word balloon. Streamed sentence by
// sentence into a bounded buffer while it plays, or synthesised whole into
// memory. The library is process-wide, so its use is serialised (between
// sentences when streaming); any thread may call.
class SpeechSynthesizer
{
public:
    using Word = SpeechStream::Word;
    // What a stream for the player holds ahead of it: a few seconds.
    static constexpr qint64 StreamAheadBytes = 4 * 22050 * 2;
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

    // Into the stream, waiting while its buffer is full; returns once all is
    // in (the stream finished, voiced or estimated) or it was cancelled.
    // Not from the thread that reads the stream.
    static void stream(const QString& text, int32_t languageID, SpeechStream& out);
    static void stream(const QString& text, const QString& voice, int wordsPerMinute, SpeechStream& out);

    // The whole text into memory.
    static Utterance synthesize(const QString& text, int32_t languageID);
    // In a given espeak voice (e.g. "en-us+m3") and pace (words a minute).
    static Utterance synthesize(const QString& text, const QString& voice, int wordsPerMinute);
    // Word timing without a voice: a steady speaking pace.
    static Utterance estimate(const QString& text);
};

} // namespace nb
