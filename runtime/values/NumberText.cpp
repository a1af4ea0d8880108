#include "runtime/values/NumberText.h"
#include "runtime/values/Rounding.h"
#include <QString>
#include <cmath>

namespace nb {

namespace {
bool isBlank(QChar c)
{
    // Blanks as a typed text holds them: spaces and tabs.
    return c == u' ' || c == u'\t';
}
} // namespace

std::optional<double> NumberText::parse(QStringView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    QStringView t = text.sliced(b, e - b);
    if (t.isEmpty())
        return std::nullopt;

    qsizetype i = 0;
    if (t[0] == u'+' || t[0] == u'-')
        ++i;
    qsizetype digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    // Only ASCII digits, one point and a sign remain: the C locale reads it.
    bool ok = false;
    const double v = t.toString().toDouble(&ok);
    if (!ok || !std::isfinite(v)) // more digits than a double holds: beyond every range
        return t[0] == u'-' ? -HUGE_VAL : HUGE_VAL;
    return v;
}

NumberText::Int16 NumberText::toInt16(QStringView text)
{
    const auto v = parse(text);
    if (!v)
        return {Status::NotANumber, 0};
    const auto r = Rounding::toInt16(*v);
    if (!r)
        return {Status::OutOfRange, 0};
    return {Status::Number, *r};
}

std::optional<int16_t> NumberText::readInt16(QStringView text)
{
    const Int16 r = toInt16(text);
    if (!r.ok())
        return std::nullopt;
    return r.value;
}

} // namespace nb
