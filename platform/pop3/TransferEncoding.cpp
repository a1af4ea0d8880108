/*
 * Turns the body of a message part back into raw bytes. decode picks the decoder from the header
 * value, and text under any other encoding comes back unchanged. Both decoders are lenient:
 * malformed input is kept or skipped, and the caller gets no error.
 */
#include "platform/pop3/TransferEncoding.h"

namespace nb {

namespace {
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
} // namespace

QByteArray TransferEncoding::decodeQuotedPrintable(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype lineStart = 0;
    while (lineStart <= n) {
        qsizetype lineEnd = text.indexOf('\n', lineStart);
        const bool last = lineEnd < 0;
        if (last)
            lineEnd = n;
        // Line ends and blanks are trimmed before decoding, so CRLF comes out as LF, a blank
        // written as "=20" survives, and "abc= " still ends in a soft break.
        qsizetype end = lineEnd;
        if (end > lineStart && text.at(end - 1) == '\r')
            --end;
        // Trailing blanks were added in transport.
        while (end > lineStart && (text.at(end - 1) == ' ' || text.at(end - 1) == '\t'))
            --end;
        bool soft = false;
        for (qsizetype i = lineStart; i < end; ++i) {
            const char c = text.at(i);
            if (c != '=') {
                out.append(c);
                continue;
            }
            // An equals sign closing the line joins it to the next: "ab=" followed by "cd" gives
            // "abcd".
            if (i + 1 == end) {
                soft = true;
                break;
            }
            if (i + 2 < end) {
                const int hi = hexValue(text.at(i + 1));
                const int lo = hexValue(text.at(i + 2));
                if (hi >= 0 && lo >= 0) {
                    // "=3D" gives 3 * 16 + 13 = 61, the equals sign itself. The loop's own
                    // increment then passes the third character.
                    out.append(static_cast<char>(hi * 16 + lo));
                    i += 2;
                    continue;
                }
            }
            out.append('='); // not an escape: keep it as written
        }
        // What follows the final LF has no line end of its own, so none is added.
        if (last)
            break;
        if (!soft)
            out.append('\n');
        lineStart = lineEnd + 1;
    }
    return out;
}

QByteArray TransferEncoding::decodeBase64(const QByteArray& text)
{
    QByteArray clean;
    clean.reserve(text.size());
    for (const char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
            || c == '=')
            clean.append(c);
    }
    return QByteArray::fromBase64(clean);
}

QByteArray TransferEncoding::decode(const QByteArray& text, const QByteArray& encoding)
{
    const QByteArray e = encoding.trimmed().toLower();
    if (e == "base64")
        return decodeBase64(text);
    if (e == "quoted-printable")
        return decodeQuotedPrintable(text);
    return text;
}

} // namespace nb
