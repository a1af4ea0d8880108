#pragma once
#include <QByteArray>
#include <QString>

namespace nb {

// Header text with RFC 2047 encoded words (=?charset?B|Q?text?=) decoded.
// Blanks between adjacent encoded words are dropped; bytes of adjacent words
// in one charset are joined before decoding, so a character split between
// two words survives. Other 8-bit bytes are read as UTF-8 or Windows-1252.
// A word that is not well formed (RFC 2047 6.3: text outside its encoding's
// alphabet, a "?" inside) is shown as written. Linear in the header's size.
class EncodedWords
{
public:
    static QString decode(const QByteArray& raw);
};

} // namespace nb
