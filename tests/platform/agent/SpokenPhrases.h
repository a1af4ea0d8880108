#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

namespace nbtest {

// Phrases spoken by espeak-ng, as a microphone would hand them over.
struct Voice
{
    const char* name;  // espeak voice and variant
    int wordsPerMinute;
};

// The voices the closed-loop tests and the benchmark speak in: two men, two
// women, slow and quick.
const QList<Voice>& testVoices();

// 16 kHz mono signed 16-bit, with a short pause before and after as a
// person holding a key leaves.
std::vector<int16_t> speak(const QString& text, const Voice& voice);
// Band-limited resampling of 16-bit mono.
std::vector<int16_t> resample(const int16_t* samples, int count, int fromRate, int toRate);
// The same speech from its first loud sample on: said right as recording
// starts.
std::vector<int16_t> withoutLeadingPause(std::vector<int16_t> pcm);
inline QByteArray bytes(const std::vector<int16_t>& pcm)
{
    return QByteArray(reinterpret_cast<const char*>(pcm.data()), qsizetype(pcm.size() * 2));
}

// The character's commands the listening tests add: name and voice text.
inline const char* const kCommands[][2] = {
    {"CheckMail", "check mail"},           {"LastQuote", "last quote"}, {"AllQuotes", "show all quotes"},
    {"Launch", "launch mail program"},     {"Setup", "setup nimbrelle"}, {"End", "end nimbrelle"},
};

// Sentences of everyday speech that are none of the program's commands,
// some of them sharing words with one.
// What the rejection is tuned on.
const QStringList& everydaySentences();
// Other everyday speech, many of them near a command, kept apart from the
// tuning so the benchmark shows how the rejection does on speech it was
// not fitted to.
const QStringList& heldOutSentences();

} // namespace nbtest
