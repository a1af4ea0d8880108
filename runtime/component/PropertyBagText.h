#pragma once
#include "runtime/component/PropertyBag.h"
#include <QString>

namespace nb {

// The text form of a stored property bag, as forms keep their controls'
// state in resources. One value per line, "name = value":
//
//   _extentx = 4763
//   borderstyle = 6
//   caption = "POP3 Server Setup"        ("" inside a string is one quote)
//   enabled = 0 'False                   (a number with 'True/'False is a Boolean)
//   forecolor = &H80000012&              (hex: a 32-bit integer)
//   beginproperty font                   (a font object up to endproperty)
//      name = "DejaVu Sans"
//      size = 8.25
//      weight = 700                      (400 normal, 700 bold)
//      italic = 0 'False
//      underline = 0 'False
//      strikethrough = 0 'False
//   endproperty
//
// Decimal numbers within -32768..32767 are 16-bit integers, larger ones
// 32-bit; True/False are Booleans. Blank lines and lines starting with ' are
// skipped.
class PropertyBagText {
public:
    struct ParseResult {
        PropertyBag bag;
        bool ok = true;
        int errorLine = 0; // 1-based line of the first line that could not be read
        QString error;
    };

    // Reads the whole text; on a bad line stops with ok false and the values
    // read so far.
    static ParseResult parse(const QString& text);
    static QString format(const PropertyBag& bag);
};

} // namespace nb
