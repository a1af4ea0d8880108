#pragma once
#include <QString>

namespace nb {

// What a one-line field (a sender, a subject, a date, an account's name)
// shows and speaks. A message's sender chooses these characters, so none may
// change what the rest looks like or sounds like: control characters (ESC
// sequences, BEL, DEL, the C1 range) and invisible format characters (bidi
// overrides, embeddings, isolates and marks, zero-width spaces and joiners,
// the byte-order mark) are dropped, and each run of line breaks and tabs
// becomes one space. Everything else stays as it is.
namespace OneLineText {
QString clean(const QString& text);
}

} // namespace nb
