/*
 * Scans INI text one logical line at a time and copies everything except section lines that lack a
 * closing bracket. Each round copies or drops one line without its line end; the next round picks
 * that line end up with the blanks before its own line, so dropping a line leaves an empty one
 * behind. For example "[Broken\nkey=1\n" becomes "\nkey=1\n".
 */
#include "platform/settings/UnclosedSectionLines.h"

namespace nb {

namespace {
bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}
} // namespace

std::optional<QByteArray> UnclosedSectionLines::removed(QByteArrayView ini)
{
    const qsizetype n = ini.size();
    QByteArray out;
    bool changed = false;
    qsizetype pos = 0;
    while (pos < n) {
        // Line ends and blanks between lines are kept as they are.
        qsizetype start = pos;
        while (start < n && (isLineEnd(ini[start]) || ini[start] == ' ' || ini[start] == '\t'))
            ++start;
        if (start == n)
            break;
        const bool section = ini[start] == '[';
        qsizetype contentEnd = -1; // where a ";" outside quotes starts a comment
        qsizetype i = start;
        bool inQuotes = false;
        while (i < n) {
            const char c = ini[i];
            if (contentEnd >= 0) {
                // A comment runs to the line end, quotes and backslashes included.
                if (isLineEnd(c))
                    break;
            } else if (c == '\\') {
                // Steps over the escaped byte too; a backslash as the last byte puts i at n + 1,
                // which the min below brings back to n.
                i += 2;
                continue;
            } else if (c == '"') {
                inQuotes = !inQuotes;
            } else if (!inQuotes && isLineEnd(c)) {
                break;
            } else if (!inQuotes && c == ';') {
                contentEnd = i;
            }
            ++i;
        }
        const qsizetype end = std::min(i, n);
        if (contentEnd < 0)
            contentEnd = end;
        // Only text before the comment counts: "[a ; b]" is cut to "[a " and dropped.
        if (section && !ini.sliced(start, contentEnd - start).contains(']')) {
            out += ini.sliced(pos, start - pos);
            changed = true;
        } else {
            out += ini.sliced(pos, end - pos);
        }
        pos = end;
    }
    if (!changed)
        return std::nullopt;
    out += ini.sliced(pos);
    return out;
}

} // namespace nb
