#include "platform/agent/TextBound.h"

namespace nb {

QString TextBound::cut(const QString& text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    if (max < 1)
        return {};
    qsizetype end = max - 1; // room for the mark
    if (end > 0 && text.at(end).isLowSurrogate())
        --end;
    // Back to the last blank when it is not far: a whole last word reads better.
    for (qsizetype i = end; i > 0 && i > end - 40; --i)
        if (text.at(i).isSpace()) {
            end = i;
            break;
        }
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end) + QChar(0x2026);
}

} // namespace nb
