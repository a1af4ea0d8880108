#pragma once
#include <QString>

namespace nb {

// An HTML body reduced to readable text: tags dropped, script and style left
// out, block ends and <br> made line breaks, character references resolved,
// runs of blanks folded and more than one blank line squeezed.
class HtmlText
{
public:
    static QString toPlainText(const QString& html);
};

} // namespace nb
