#pragma once
#include <QFont>
#include <QString>
#include <QVariant>
#include <cstdint>

namespace nb {

// Conversions of dispatch arguments and stored property values to the types a
// member expects, by the runtime's value rules: Booleans are -1 and 0 as
// numbers and nonzero numbers are True; floats round halves to even; numeric
// text converts. A value that does not fit raises the overflow error (6), one
// that cannot convert at all a type mismatch (13), both as nb::RuntimeError.
class DispatchValue {
public:
    static bool toBool(const QVariant& v);
    static int16_t toInt16(const QVariant& v);
    static int32_t toInt32(const QVariant& v);
    // An OLE colour: any 32-bit pattern, given as a signed or unsigned number.
    static uint32_t toColor(const QVariant& v);
    static QString toString(const QVariant& v);
    static QFont toFont(const QVariant& v);

    // The values as a property bag and a dispatch result carry them.
    static QVariant fromBool(bool b) { return QVariant::fromValue(b); }
    static QVariant fromInt16(int16_t i) { return QVariant::fromValue<qint16>(i); }
    static QVariant fromInt32(int32_t i) { return QVariant::fromValue<qint32>(i); }
    static QVariant fromColor(uint32_t c) { return QVariant::fromValue<qint32>(static_cast<qint32>(c)); }
    static QVariant fromString(const QString& s) { return QVariant::fromValue(s); }
    static QVariant fromFont(const QFont& f) { return QVariant::fromValue(f); }

    // Whether a value holds a number of any width (Booleans excluded).
    static bool isNumber(const QVariant& v);
};

} // namespace nb
