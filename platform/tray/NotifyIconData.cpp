#include "platform/tray/NotifyIconData.h"

namespace nb {

QString NotifyIconData::tipText() const
{
    const qsizetype nul = szTip.indexOf(QChar(0));
    return nul < 0 ? szTip : szTip.left(nul);
}

void NotifyIconData::setTip(const QString& text)
{
    QString cut = text.left(TipLength - 1);
    // Never keep half of a surrogate pair at the cut.
    if (!cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1);
    szTip = cut;
    szTip.append(QChar(0));
    szTip = szTip.leftJustified(TipLength, QChar(' '));
}

} // namespace nb
