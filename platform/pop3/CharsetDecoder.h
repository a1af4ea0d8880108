#pragma once
#include <QByteArray>
#include <QString>

namespace nb {

// Turns text bytes in a named MIME charset into a string. Any charset ICU or
// iconv knows is read; an unknown or missing one is read as UTF-8 when the
// bytes are valid UTF-8, otherwise as Windows-1252.
class CharsetDecoder
{
public:
    static QString decode(const QByteArray& bytes, const QByteArray& charset);
    // For 8-bit bytes with no charset given (raw header text).
    static QString decodeUnlabelled(const QByteArray& bytes);
    static QString windows1252(const QByteArray& bytes);
};

} // namespace nb
