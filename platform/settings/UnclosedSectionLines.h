#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace nb {

// QSettings reads a line that opens a section and never closes it
// ("[Broken") as the start of a section named after the rest of the line:
// every key behind it leaves the section it was in, and the next write makes
// that for good. Such a line is as unreadable as a line without "=", which
// QSettings skips; this finds and drops those lines so they are skipped too.
// Lines are split as QSettings splits them: a backslash escapes the next byte
// (a line end included), a double quote holds line ends until the next one,
// and ";" outside quotes starts a comment.
class UnclosedSectionLines
{
public:
    // The text without its unclosed section lines, or nullopt when it has none.
    static std::optional<QByteArray> removed(QByteArrayView ini);
};

} // namespace nb
