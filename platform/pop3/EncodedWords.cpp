#include "platform/pop3/EncodedWords.h"

#include "platform/pop3/CharsetDecoder.h"
#include "platform/pop3/TransferEncoding.h"

namespace nb {

namespace {

struct Word
{
    QByteArray charset;
    QByteArray bytes;
    qsizetype end = 0; // index after "?="
};

// Parses an encoded word starting at raw[pos] ("=?").
bool parseWord(const QByteArray& raw, qsizetype pos, Word& w)
{
    const qsizetype q1 = raw.indexOf('?', pos + 2);
    if (q1 < 0 || q1 + 2 >= raw.size() || raw.at(q1 + 2) != '?')
        return false;
    const char enc = raw.at(q1 + 1);
    const qsizetype q3 = raw.indexOf("?=", q1 + 3);
    if (q3 < 0)
        return false;
    QByteArray charset = raw.mid(pos + 2, q1 - pos - 2);
    if (charset.isEmpty())
        return false;
    for (const char c : charset) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            return false;
    }
    const qsizetype star = charset.indexOf('*'); // RFC 2231 language suffix
    if (star >= 0)
        charset.truncate(star);
    const QByteArray text = raw.mid(q1 + 3, q3 - q1 - 3);
    for (const char c : text) {
        if (c == ' ' || c == '\t')
            return false;
    }
    if (enc == 'B' || enc == 'b') {
        w.bytes = TransferEncoding::decodeBase64(text);
    } else if (enc == 'Q' || enc == 'q') {
        QByteArray t = text;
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
        const char c = raw.at(i);
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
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

    qsizetype i = 0;
    qsizetype lastWordEnd = -1;
    while (i < raw.size()) {
        Word w;
        if (raw.at(i) == '=' && i + 1 < raw.size() && raw.at(i + 1) == '?' && parseWord(raw, i, w)) {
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
        if (pendingWord && !(raw.at(i) == ' ' || raw.at(i) == '\t' || raw.at(i) == '\r' || raw.at(i) == '\n')) {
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
