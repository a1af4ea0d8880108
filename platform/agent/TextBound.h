#pragma once
#include <QString>

namespace nb {

// Cuts outside text to a length a person would still listen to or read in a
// balloon: at a word boundary near the limit when there is one, never inside
// a surrogate pair, and marked with "…" where something was left out.
class TextBound
{
public:
    // What the character speaks at most in one request: a couple of minutes.
    static constexpr qsizetype SpeechLength = 2000;
    // One field of a sentence built from mail (a sender, a subject).
    static constexpr qsizetype FieldLength = 300;

    // The text itself when it has at most max characters; otherwise at most
    // max characters ending in "…".
    static QString cut(const QString& text, qsizetype max);
};

} // namespace nb
