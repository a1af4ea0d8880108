/*
 * Reduces HTML to text in two passes. The first walks the source and fills raw: tags and comments
 * vanish, block tags leave a line break, and references become characters. While skipUntil holds
 * an element name, text and tags are thrown away until that element closes. The second pass splits
 * raw at the line breaks, folds the blanks in a line and limits empty lines. Broken markup is not
 * reported; what can be read is kept.
 */
#include "platform/pop3/HtmlText.h"

#include <QHash>

namespace nb {

namespace {

// Names are matched with their case, since "auml" and "Auml" are different letters. A name not in
// the table stays in the text as written.
const QHash<QString, char32_t>& entities()
{
    static const QHash<QString, char32_t> table = {
        {"amp", '&'},      {"lt", '<'},        {"gt", '>'},        {"quot", '"'},      {"apos", '\''},
        {"nbsp", 0xA0},    {"copy", 0xA9},     {"reg", 0xAE},      {"trade", 0x2122},  {"hellip", 0x2026},
        {"mdash", 0x2014}, {"ndash", 0x2013},  {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"ldquo", 0x201C},
        {"rdquo", 0x201D}, {"bull", 0x2022},   {"euro", 0x20AC},   {"pound", 0xA3},    {"yen", 0xA5},
        {"cent", 0xA2},    {"sect", 0xA7},     {"deg", 0xB0},      {"laquo", 0xAB},    {"raquo", 0xBB},
        {"auml", 0xE4},    {"ouml", 0xF6},     {"uuml", 0xFC},     {"Auml", 0xC4},     {"Ouml", 0xD6},
        {"Uuml", 0xDC},    {"szlig", 0xDF},    {"eacute", 0xE9},   {"egrave", 0xE8},   {"agrave", 0xE0},
        {"aacute", 0xE1},  {"ccedil", 0xE7},   {"ntilde", 0xF1},   {"oacute", 0xF3},   {"iacute", 0xED},
        {"uacute", 0xFA},  {"Eacute", 0xC9},   {"times", 0xD7},    {"divide", 0xF7},   {"shy", 0xAD},
        {"zwnj", 0x200C},  {"zwj", 0x200D},    {"ensp", 0x2002},   {"emsp", 0x2003},   {"thinsp", 0x2009},
    };
    return table;
}

bool isBlockTag(const QString& name)
{
    static const QStringList blocks = {"p",  "div", "br", "tr", "li", "h1", "h2",         "h3",     "h4",
                                       "h5", "h6",  "ul", "ol", "table", "blockquote", "pre", "hr", "title"};
    return blocks.contains(name);
}

void appendCodePoint(QString& out, char32_t cp)
{
    // Zero, surrogates and values past U+10FFFF are not characters that can be shown, so
    // "&#xD800;" becomes U+FFFD.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp == 0xA0)
        cp = ' ';
    out += QString::fromUcs4(&cp, 1);
}

} // namespace

QString HtmlText::toPlainText(const QString& html)
{
    QString raw;
    raw.reserve(html.size());
    const qsizetype n = html.size();
    qsizetype i = 0;
    QString skipUntil; // inside <script> or <style>
    while (i < n) {
        const QChar c = html.at(i);
        if (c == u'<') {
            // Comments are tested before tags because a comment may contain '>', which would end a
            // tag too early. An unclosed comment swallows the rest.
            if (html.mid(i, 4) == QLatin1String("<!--")) {
                const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
                i = end < 0 ? n : end + 3;
                continue;
            }
            const qsizetype end = html.indexOf(u'>', i + 1);
            // A '<' with no '>' after it ends the reading; the text before it is kept.
            if (end < 0)
                break;
            QString tag = html.mid(i + 1, end - i - 1).trimmed();
            i = end + 1;
            const bool closing = tag.startsWith(u'/');
            if (closing)
                tag.remove(0, 1);
            qsizetype nameEnd = 0;
            while (nameEnd < tag.size() && (tag.at(nameEnd).isLetterOrNumber()))
                ++nameEnd;
            const QString name = tag.left(nameEnd).toLower();
            // Only the closing tag of the element that started the skipping ends it, so a script
            // inside head does not bring the rest of head back.
            if (!skipUntil.isEmpty()) {
                if (closing && name == skipUntil)
                    skipUntil.clear();
                continue;
            }
            if (!closing && (name == u"script" || name == u"style" || name == u"head")) {
                if (!tag.endsWith(u'/'))
                    skipUntil = name;
                continue;
            }
            // Opening and closing tags both leave a break: "<p>a</p><p>b</p>" gives "\na\n\nb\n",
            // and the second pass makes that "a", an empty line and "b".
            if (isBlockTag(name))
                raw += u'\n';
            continue;
        }
        if (!skipUntil.isEmpty()) {
            ++i;
            continue;
        }
        if (c == u'&') {
            // A reference is short: looking further for its ';' would make a
            // text of many '&' quadratic.
            constexpr qsizetype longestReference = 12;
            qsizetype semi = -1;
            for (qsizetype k = i + 1; k < n && k - i <= longestReference; ++k) {
                if (html.at(k) == u';') {
                    semi = k;
                    break;
                }
            }
            // Rules out both a missing ';' and the empty "&;". In these cases, as with an unknown
            // reference, the '&' is added below as ordinary text.
            if (semi > i + 1) {
                const QString ref = html.mid(i + 1, semi - i - 1);
                bool ok = false;
                char32_t cp = 0;
                if (ref.startsWith(u'#')) {
                    const bool hex = ref.size() > 1 && (ref.at(1) == u'x' || ref.at(1) == u'X');
                    // For "&#x41;" ref is "#x41", so "41" is read in base 16 and gives 'A'. A
                    // number that is missing or too big clears ok.
                    cp = static_cast<char32_t>(ref.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10));
                } else {
                    const auto it = entities().constFind(ref);
                    ok = it != entities().cend();
                    if (ok)
                        cp = *it;
                }
                if (ok) {
                    appendCodePoint(raw, cp);
                    i = semi + 1;
                    continue;
                }
            }
        }
        raw += c.isSpace() ? QChar(u' ') : c; // source line breaks are blanks in HTML
        ++i;
    }

    // Fold blanks per line, trim lines, keep at most one empty line in a row.
    QString out;
    int emptyRun = 0;
    const QStringList lines = raw.split(u'\n');
    for (const QString& line : lines) {
        const QString l = line.simplified();
        if (l.isEmpty()) {
            // While out is empty the count does not start, so leading empty lines are dropped;
            // later only the first of a run is written.
            if (!out.isEmpty() && ++emptyRun == 1)
                out += u'\n';
            continue;
        }
        emptyRun = 0;
        out += l;
        out += u'\n';
    }
    while (out.endsWith(u'\n'))
        out.chop(1);
    return out;
}

} // namespace nb
