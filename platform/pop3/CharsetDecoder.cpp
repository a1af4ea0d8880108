/*
 * Turns raw mail bytes into a QString by trying readings in a fixed order. decode() first tidies
 * the label, then tries the shortcut for plain ASCII, the labels handled here, QStringDecoder,
 * iconv and at last Windows-1252, so a caller gets text back and no error. decodeUnlabelled()
 * chooses between UTF-8 and Windows-1252 from the bytes alone. No state is kept between calls.
 */
#include "platform/pop3/CharsetDecoder.h"

#include <QStringDecoder>
#include <cerrno>
#include <iconv.h>

namespace nb {

namespace {

bool isAscii(const QByteArray& bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

bool isValidUtf8(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder runs only when its result becomes a QString, so this has to come before
    // hasError().
    const QString s = d(bytes);
    Q_UNUSED(s);
    return !d.hasError();
}

// iconv knows a few names ICU does not (and the other way round).
bool viaIconv(const QByteArray& bytes, const QByteArray& charset, QString& out)
{
    iconv_t cd = iconv_open("UTF-8", charset.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    QByteArray result;
    QByteArray in = bytes;
    char* inPtr = in.data();
    size_t inLeft = static_cast<size_t>(in.size());
    char chunk[4096];
    bool ok = true;
    while (inLeft > 0) {
        char* outPtr = chunk;
        size_t outLeft = sizeof chunk;
        const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        result.append(chunk, static_cast<qsizetype>(sizeof chunk - outLeft));
        if (r == static_cast<size_t>(-1)) {
            // E2BIG only means chunk is full; its bytes are already in result, and the next round
            // goes on with an empty chunk.
            if (errno == E2BIG)
                continue;
            if (errno == EILSEQ || errno == EINVAL) {
                // Keep going past a bad byte rather than lose the rest.
                result.append("\xEF\xBF\xBD");
                // iconv leaves inPtr at the byte it could not convert; without this step the loop
                // would meet the same byte forever.
                ++inPtr;
                --inLeft;
                continue;
            }
            ok = false;
            break;
        }
    }
    iconv_close(cd);
    if (ok)
        out = QString::fromUtf8(result);
    return ok;
}

} // namespace

QString CharsetDecoder::windows1252(const QByteArray& bytes)
{
    // 0x80..0x9F of Windows-1252; the rest is Latin-1. Holes map to themselves.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString s(bytes.size(), Qt::Uninitialized);
    QChar* out = s.data();
    for (const char c : bytes) {
        // char may be signed, so the cast comes before the range check and the index: 0x93 gives
        // high[0x13], U+201C.
        const auto b = static_cast<unsigned char>(c);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b));
    }
    return s;
}

QString CharsetDecoder::decodeUnlabelled(const QByteArray& bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    // UTF-8 has to be tried first, as Windows-1252 accepts any bytes. A lone 0xE9 before an ASCII
    // letter fails here and is then read as "é".
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return windows1252(bytes);
}

QString CharsetDecoder::decode(const QByteArray& bytes, const QByteArray& charset)
{
    QByteArray name = charset.trimmed().toLower();
    if (name.startsWith('"') && name.endsWith('"') && name.size() >= 2)
        name = name.mid(1, name.size() - 2);
    // The charsets excluded here give 7-bit bytes another meaning, such as the escape sequences of
    // iso-2022, so ASCII bytes alone do not prove ASCII text.
    if (isAscii(bytes) && !name.startsWith("utf-16") && !name.startsWith("utf-32") && !name.startsWith("utf-7")
        && !name.startsWith("iso-2022") && name != "hz-gb-2312")
        return QString::fromLatin1(bytes);
    // Labels that mail programs get wrong so often that the web reads them so.
    if (name.isEmpty() || name == "us-ascii" || name == "ascii" || name == "unknown-8bit" || name == "x-unknown"
        || name == "default")
        return decodeUnlabelled(bytes);
    if (name == "iso-8859-1" || name == "latin1" || name == "iso8859-1" || name == "windows-1252"
        || name == "cp1252")
        return windows1252(bytes);
    if (name == "utf-8" || name == "utf8")
        return QString::fromUtf8(bytes);
    QStringDecoder d(name.constData());
    if (d.isValid())
        return QString(d(bytes));
    QString out;
    if (viaIconv(bytes, name, out))
        return out;
    return windows1252(bytes);
}

} // namespace nb
