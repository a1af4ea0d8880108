/*
 * Converts variants to the types that dispatch members expect. The numeric conversions first widen
 * the value to a double through toNumber, then round and check the range of the target, so all
 * source types share the same rules. Text and fonts have their own paths, and failures are thrown
 * as RuntimeError.
 */
#include "runtime/component/DispatchValue.h"
#include "runtime/values/NumberText.h"
#include "runtime/values/Rounding.h"
#include "runtime/values/RuntimeError.h"
#include <cmath>
#include <limits>

namespace nb {

namespace {

[[noreturn]] void typeMismatch() { throw RuntimeError(RuntimeError::TypeMismatch); }
[[noreturn]] void overflow() { throw RuntimeError(RuntimeError::Overflow); }

bool isInteger(const QVariant& v)
{
    // Bool is absent on purpose: as a number True is -1, so callers must handle it separately.
    switch (v.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloat(const QVariant& v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// Ignores case and surrounding spaces; value is written only on a match.
bool isBoolText(const QString& s, bool* value)
{
    const QString t = s.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        *value = true;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        *value = false;
        return true;
    }
    return false;
}

// Any value as an exact number, or a type mismatch.
double toNumber(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1.0 : 0.0;
    if (isInteger(v)) {
        // The unsigned 64-bit types are read unsigned, since values above the signed maximum would
        // otherwise turn negative.
        if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong)
            return static_cast<double>(v.toULongLong());
        return static_cast<double>(v.toLongLong());
    }
    if (isFloat(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::QString) {
        bool b = false;
        if (isBoolText(v.toString(), &b))
            return b ? -1.0 : 0.0;
        // Text that does not parse falls through to the type mismatch, as do fonts and invalid
        // variants.
        if (auto d = NumberText::parse(v.toString()))
            return *d;
    }
    typeMismatch();
}

} // namespace

bool DispatchValue::isNumber(const QVariant& v)
{
    return isInteger(v) || isFloat(v);
}

bool DispatchValue::toBool(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        bool b = false;
        if (isBoolText(v.toString(), &b))
            return b;
    }
    const double d = toNumber(v);
    if (std::isnan(d))
        typeMismatch();
    // No rounding happens first, so 0.4 is True although it would round to 0.
    return d != 0.0;
}

int16_t DispatchValue::toInt16(const QVariant& v)
{
    const double d = toNumber(v);
    // NaN cannot be rounded into any integer, so it counts as overflow here, while toBool reports
    // a type mismatch.
    if (std::isnan(d))
        overflow();
    if (auto r = Rounding::toInt16(d))
        return *r;
    overflow();
}

int32_t DispatchValue::toInt32(const QVariant& v)
{
    const double d = toNumber(v);
    if (std::isnan(d))
        overflow();
    if (auto r = Rounding::toInt32(d))
        return *r;
    overflow();
}

uint32_t DispatchValue::toColor(const QVariant& v)
{
    double d = toNumber(v);
    if (std::isnan(d))
        overflow();
    d = Rounding::roundHalfEven(d);
    // The range runs from the signed minimum to the unsigned maximum, so both spellings of a
    // pattern pass: -2147483643 and 2147483653 both give 0x80000005. Rounding comes first, so
    // 4294967295.4 still fits.
    if (d < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        d > static_cast<double>(std::numeric_limits<uint32_t>::max()))
        overflow();
    // Converting a negative double straight to an unsigned type is undefined in C++; going through
    // int32_t keeps the bit pattern.
    if (d < 0)
        return static_cast<uint32_t>(static_cast<int32_t>(d));
    return static_cast<uint32_t>(d);
}

QString DispatchValue::toString(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (isInteger(v))
        return QString::number(v.toLongLong());
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives "0.3". Large values switch to
    // exponent form, so 1e15 gives "1e+15".
    if (isFloat(v))
        return QString::number(v.toDouble(), 'g', 15);
    // An invalid variant becomes empty text, whereas the numeric conversions reject it.
    if (!v.isValid())
        return QString();
    typeMismatch();
}

QFont DispatchValue::toFont(const QVariant& v)
{
    if (v.typeId() == QMetaType::QFont)
        return v.value<QFont>();
    typeMismatch();
}

} // namespace nb
