#include "platform/pop3/EncodedWords.h"

#include "platform/pop3/CharsetDecoder.h"
#include "platform/pop3/TransferEncoding.h"

namespace nb {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isBase64(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Well-formed B text (RFC 2047 4.1): the Base64 alphabet, padded to whole
// quanta, the padding only at the end. Missing padding is forgiven, as
// common decoders do.
bool wellFormedB(QByteArrayView text)
{
    qsizetype data = text.size();
    while (data > 0 && text.at(data - 1) == '=')
        --data;
    if (text.isEmpty())
        return true;
    if (text.size() - data > 2 || data == 0)
        return false;
    for (qsizetype i = 0; i < data; ++i) {
        if (!isBase64(text.at(i)))
            return false;
    }
    if (data % 4 == 1)
        return false; // not a whole byte
    return text.size() == data || text.size() % 4 == 0;
}

// Well-formed Q text (RFC 2047 4.2): printable ASCII, "=" only before two
// hex digits.
bool wellFormedQ(QByteArrayView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c <= ' ' || c > '~')
            return false;
        if (c == '=') {
            if (i + 2 >= text.size() || !isHex(text.at(i + 1)) || !isHex(text.at(i + 2)))
                return false;
            i += 2;
        }
    }
    return true;
}

struct Word
{
    QByteArray charset;
    QByteArray bytes;
    qsizetype end = 0; // index after "?="
};

// Finds the next matching character for positions asked in rising order, so
// that a header of many "=?" that never close is still read in one pass.
class Ahead
{
public:
    Ahead(const QByteArray& raw, bool (*match)(char)) : m_raw(raw), m_match(match) {}
    // The first match at or after from, or raw.size().
    qsizetype next(qsizetype from)
    {
        if (m_found < from) {
            m_found = from;
            while (m_found < m_raw.size() && !m_match(m_raw.at(m_found)))
                ++m_found;
        }
        return m_found;
    }

private:
    const QByteArray& m_raw;
    bool (*m_match)(char);
    qsizetype m_found = -1;
};

// Parses an encoded word starting at raw[pos] ("=?"): "=?charset?E?text?="
// with no blank and no further "?" inside.
struct Scanners
{
    Ahead charsetEnd; // the "?" after the charset
    Ahead textEnd;    // the "?" after the encoded text
    Ahead blank;
};

bool parseWord(const QByteArray& raw, qsizetype pos, Scanners& scan, Word& w)
{
    const qsizetype q1 = scan.charsetEnd.next(pos + 2);
    if (q1 + 2 >= raw.size() || raw.at(q1 + 2) != '?')
        return false;
    const qsizetype q3 = scan.textEnd.next(q1 + 3);
    if (q3 + 1 >= raw.size() || raw.at(q3 + 1) != '=')
        return false;
    if (scan.blank.next(pos) < q3 || q1 == pos + 2)
        return false;
    QByteArray charset = raw.mid(pos + 2, q1 - pos - 2);
    const qsizetype star = charset.indexOf('*'); // RFC 2231 language suffix
    if (star >= 0)
        charset.truncate(star);
    const char enc = raw.at(q1 + 1);
    const QByteArrayView text(raw.constData() + q1 + 3, q3 - q1 - 3);
    if (enc == 'B' || enc == 'b') {
        if (!wellFormedB(text))
            return false;
        w.bytes = TransferEncoding::decodeBase64(text.toByteArray());
    } else if (enc == 'Q' || enc == 'q') {
        if (!wellFormedQ(text))
            return false;
        QByteArray t = text.toByteArray();
        t.replace('_', ' ');
        w.bytes = TransferEncoding::decodeQuotedPrintable(t);
    } else {
        return false;
    }
    w.charset = charset.toLower();
    w.end = q3 + 2;
    return true;
}

bool onlyBlanks(const QByteArray& raw, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i) {
        if (!isBlank(raw.at(i)))
            return false;
    }
    return true;
}

} // namespace

QString EncodedWords::decode(const QByteArray& raw)
{
    QString out;
    QByteArray plain;       // pending unencoded bytes
    QByteArray wordCharset; // pending encoded bytes and their charset
    QByteArray wordBytes;
    bool pendingWord = false;

    const auto flushPlain = [&] {
        if (!plain.isEmpty())
            out += CharsetDecoder::decodeUnlabelled(plain);
        plain.clear();
    };
    const auto flushWord = [&] {
        if (pendingWord)
            out += CharsetDecoder::decode(wordBytes, wordCharset);
        wordBytes.clear();
        pendingWord = false;
    };

    const auto question = [](char c) { return c == '?'; };
    Scanners scan{Ahead(raw, question), Ahead(raw, question), Ahead(raw, isBlank)};
    qsizetype i = 0;
    qsizetype lastWordEnd = -1;
    while (i < raw.size()) {
        Word w;
        if (raw.at(i) == '=' && i + 1 < raw.size() && raw.at(i + 1) == '?' && parseWord(raw, i, scan, w)) {
            const bool adjacent = lastWordEnd >= 0 && onlyBlanks(raw, lastWordEnd, i);
            if (adjacent) {
                plain.clear(); // the blanks between two words are not text
                if (pendingWord && w.charset != wordCharset)
                    flushWord();
            } else {
                flushWord();
                flushPlain();
            }
            wordCharset = w.charset;
            wordBytes += w.bytes;
            pendingWord = true;
            lastWordEnd = w.end;
            i = w.end;
            continue;
        }
        if (pendingWord && !isBlank(raw.at(i))) {
            flushWord();
            lastWordEnd = -1;
        }
        plain.append(raw.at(i));
        ++i;
    }
    flushWord();
    flushPlain();
    return out;
}

} // namespace nb
