#pragma once
#include <QByteArray>

namespace nb {

// Content-Transfer-Encoding of a MIME part body given as lines joined by LF.
class TransferEncoding
{
public:
    static QByteArray decodeQuotedPrintable(const QByteArray& text);
    // Characters outside the Base64 alphabet are skipped.
    static QByteArray decodeBase64(const QByteArray& text);
    // Decodes by the header value ("base64", "quoted-printable", else as is).
    static QByteArray decode(const QByteArray& text, const QByteArray& encoding);
};

} // namespace nb
