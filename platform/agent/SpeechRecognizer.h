#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

namespace nb {

// Hears one utterance at a time and says which of a few phrases it was, or
// that it was none of them. Audio is 16 kHz mono signed 16-bit. Calls are
// slow (the engine decodes as samples arrive): run it off the UI thread.
class SpeechRecognizer
{
public:
    virtual ~SpeechRecognizer() = default;

    // Sets what can be heard (lower case words, e.g. "check mail"). Phrases
    // the engine cannot say are left out and listed in *skipped. False and
    // *error when it cannot listen at all (no model).
    // Whether it could listen at all, checked without loading anything.
    virtual bool canListen(QString* error) const
    {
        Q_UNUSED(error);
        return true;
    }
    virtual bool setPhrases(const QStringList& phrases, QStringList* skipped, QString* error) = 0;
    // Phrases to be heard only when they are clearly what was said (their
    // command cannot be undone); others get the ordinary bar.
    virtual void setStrictPhrases(const QStringList& phrases) { Q_UNUSED(phrases); }
    virtual void begin() = 0;
    virtual void feed(const int16_t* samples, int count) = 0;
    // Ends the utterance: the phrase heard as given to setPhrases, or empty
    // when it was none of them.
    virtual QString finish() = 0;
};

} // namespace nb
