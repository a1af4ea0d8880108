#include "platform/pop3/OneLineText.h"

namespace nb::OneLineText {

namespace {
bool breaksTheLine(char32_t c)
{
    return c == u'\n' || c == u'\r' || c == u'\t' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
}

bool invisible(char32_t c)
{
    // Cc and Cf: controls, and format characters such as U+202E or U+200B
    // (every bidi control is one of them).
    const QChar::Category cat = QChar::category(c);
    return cat == QChar::Other_Control || cat == QChar::Other_Format;
}
} // namespace

QString clean(const QString& text)
{
    // Most fields hold none of these: no copy for them.
    bool dirty = false;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || ch.isSurrogate() || ch.category() == QChar::Other_Format ||
            u == 0x2028 || u == 0x2029) {
            dirty = true;
            break;
        }
    }
    if (!dirty)
        return text;

    QString out;
    out.reserve(text.size());
    bool lastWasBreak = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            width = 2;
        } else if (QChar::isSurrogate(c)) {
            // Half a character shows as nothing sensible.
            out.append(QChar::ReplacementCharacter);
            lastWasBreak = false;
            continue;
        }
        if (breaksTheLine(c)) {
            if (!lastWasBreak)
                out.append(u' ');
            lastWasBreak = true;
        } else if (!invisible(c)) {
            out.append(QStringView(text).sliced(i, width));
            lastWasBreak = false;
        }
        i += width - 1;
    }
    return out;
}

} // namespace nb::OneLineText
