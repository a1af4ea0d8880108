/*
 * Turns the text of a stored control into a PropertyBag and back. parse() walks the lines once:
 * splitLine() cuts a line into name and raw value, parseValue() picks the type from the value's
 * spelling, and the result goes into the bag or, between BeginProperty and EndProperty, into a
 * font under construction. format() writes the entries in bag order, with formatValue() choosing
 * the spelling by the value's type. A change to the spelling on one side needs the matching change
 * on the other.
 */
#include "runtime/component/PropertyBagText.h"
#include "runtime/component/DispatchValue.h"
#include "runtime/values/NumberText.h"
#include <QStringList>
#include <limits>

namespace nb {

namespace {

struct Value {
    bool ok = false;
    QVariant v;
};

// A value text: "quoted", &Hhex&, a number with an optional 'True/'False
// comment, or True/False.
Value parseValue(const QString& raw)
{
    QString t = raw.trimmed();
    if (t.startsWith(QLatin1Char('"'))) {
        QString out;
        qsizetype i = 1;
        for (; i < t.size(); ++i) {
            if (t[i] == QLatin1Char('"')) {
                // A doubled quote stands for one and is skipped as a pair; a single one ends the
                // string. "a""b" gives a"b: the quotes at index 2 and 3 add one character, and the
                // one at 5 stops the loop.
                if (i + 1 < t.size() && t[i + 1] == QLatin1Char('"')) {
                    out += QLatin1Char('"');
                    ++i;
                    continue;
                }
                break;
            }
            out += t[i];
        }
        if (i >= t.size())
            return {}; // no closing quote
        const QString rest = t.mid(i + 1).trimmed();
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('\'')))
            return {};
        return {true, QVariant::fromValue(out)};
    }
    QString comment;
    // Cutting at the first apostrophe is right only here, after the quoted case has returned:
    // inside quotes an apostrophe is part of the string.
    const qsizetype apostrophe = t.indexOf(QLatin1Char('\''));
    if (apostrophe >= 0) {
        comment = t.mid(apostrophe + 1).trimmed();
        t = t.left(apostrophe).trimmed();
    }
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return {true, DispatchValue::fromBool(true)};
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return {true, DispatchValue::fromBool(false)};
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        QString hex = t.mid(2);
        if (hex.endsWith(QLatin1Char('&')))
            hex.chop(1);
        bool ok = false;
        const qulonglong n = hex.toULongLong(&ok, 16);
        // Anything above 32 bits is refused before the cast could cut it: &HFFFFFFFF passes,
        // &H100000000 does not.
        if (!ok || hex.isEmpty() || n > std::numeric_limits<uint32_t>::max())
            return {};
        return {true, DispatchValue::fromColor(static_cast<uint32_t>(n))};
    }
    bool isInt = false;
    const qlonglong n = t.toLongLong(&isInt);
    if (isInt) {
        // The word only marks the type, the number gives the value: -1 'True is true, 0 'False is
        // false, and 1 'False would be true.
        if (comment.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
            comment.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return {true, DispatchValue::fromBool(n != 0)};
        // The smallest fitting type wins: 4763 becomes 16-bit, 40000 becomes 32-bit, and
        // 3000000000 fails here rather than falling through to NumberText.
        if (n >= std::numeric_limits<int16_t>::min() && n <= std::numeric_limits<int16_t>::max())
            return {true, DispatchValue::fromInt16(static_cast<int16_t>(n))};
        if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
            return {true, DispatchValue::fromInt32(static_cast<int32_t>(n))};
        return {};
    }
    if (auto d = NumberText::parse(t))
        return {true, QVariant::fromValue(*d)};
    return {};
}

bool splitLine(const QString& line, QString* name, QString* value)
{
    // The first = splits the line, so the value may contain more of them; a line that begins with
    // = has no name and is refused.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    *name = line.left(eq).trimmed();
    *value = line.mid(eq + 1);
    return !name->isEmpty() && !name->contains(QLatin1Char(' '));
}

QString formatValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("-1 'True") : QStringLiteral("0 'False");
    case QMetaType::QString: {
        QString s = v.toString();
        // Quotes are doubled to match the pair rule in parseValue().
        s.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + s + QLatin1Char('"');
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 15);
    default:
        if (DispatchValue::isNumber(v)) {
            // Only negative numbers with the top byte 80 take the hex form: -2147483630 is
            // 80000012 as 32 unsigned bits and is written &H80000012&, while -1 stays decimal.
            const qlonglong n = v.toLongLong();
            // OLE system colours read best in hex.
            if (n < 0 && n >= std::numeric_limits<int32_t>::min() && (static_cast<uint32_t>(n) & 0xFF000000u) == 0x80000000u)
                return QStringLiteral("&H") +
                       QString::number(static_cast<uint32_t>(n), 16).toUpper().rightJustified(8, QLatin1Char('0')) +
                       QLatin1Char('&');
            return QString::number(n);
        }
        return QStringLiteral("\"\"");
    }
}

} // namespace

PropertyBagText::ParseResult PropertyBagText::parse(const QString& text)
{
    ParseResult r;
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool inFont = false;
    QString fontName;
    QFont font;
    // r is captured by reference and returned by copy, so a failure still carries the values
    // stored before the bad line.
    auto fail = [&](int lineNo, const QString& why) {
        r.ok = false;
        r.errorLine = lineNo;
        r.error = why;
        return r;
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        const int lineNo = i + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char('\'')))
            continue;
        if (line.startsWith(QLatin1String("BeginProperty "), Qt::CaseInsensitive)) {
            if (inFont)
                return fail(lineNo, QStringLiteral("nested object"));
            QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.size() < 2)
                return fail(lineNo, QStringLiteral("object without a name"));
            inFont = true;
            fontName = words[1];
            // A fresh font for each block keeps attributes of an earlier block from leaking into
            // this one; what the block does not mention stays at QFont's default.
            font = QFont();
            continue;
        }
        if (line.compare(QLatin1String("EndProperty"), Qt::CaseInsensitive) == 0) {
            if (!inFont)
                return fail(lineNo, QStringLiteral("EndProperty without BeginProperty"));
            // The bag gets the font only here, so a block that breaks off or fails leaves no
            // half-read font behind.
            r.bag.set(fontName, DispatchValue::fromFont(font));
            inFont = false;
            continue;
        }
        QString name;
        QString raw;
        if (!splitLine(line, &name, &raw))
            return fail(lineNo, QStringLiteral("not a name = value line"));
        const Value v = parseValue(raw);
        if (!v.ok)
            return fail(lineNo, QStringLiteral("unreadable value"));
        if (!inFont) {
            r.bag.set(name, v.v);
            continue;
        }
        // A conversion that throws a std::exception ends as a failed result with this line's
        // number instead of leaving parse().
        try {
            if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
                font.setFamily(DispatchValue::toString(v.v));
            } else if (name.compare(QLatin1String("Size"), Qt::CaseInsensitive) == 0) {
                const double size = v.v.toDouble();
                // Text that is no number converts to 0 and is caught here too, and the negated
                // test also refuses NaN.
                if (!(size > 0.0 && size < 1000.0))
                    return fail(lineNo, QStringLiteral("font size out of range"));
                font.setPointSizeF(size);
            } else if (name.compare(QLatin1String("Weight"), Qt::CaseInsensitive) == 0) {
                // The weight is reduced to bold or not at 600: 700 sets bold, 400 clears it. A
                // later Bold line overrides this, as lines apply in order.
                const int w = DispatchValue::toInt32(v.v);
                font.setBold(w >= 600);
            } else if (name.compare(QLatin1String("Bold"), Qt::CaseInsensitive) == 0) {
                font.setBold(DispatchValue::toBool(v.v));
            } else if (name.compare(QLatin1String("Italic"), Qt::CaseInsensitive) == 0) {
                font.setItalic(DispatchValue::toBool(v.v));
            } else if (name.compare(QLatin1String("Underline"), Qt::CaseInsensitive) == 0) {
                font.setUnderline(DispatchValue::toBool(v.v));
            } else if (name.compare(QLatin1String("Strikethrough"), Qt::CaseInsensitive) == 0) {
                font.setStrikeOut(DispatchValue::toBool(v.v));
            }
            // Other font attributes (the character set) have no use here.
        } catch (const std::exception&) {
            return fail(lineNo, QStringLiteral("unreadable font value"));
        }
    }
    if (inFont)
        return fail(lines.size(), QStringLiteral("BeginProperty without EndProperty"));
    return r;
}

QString PropertyBagText::format(const PropertyBag& bag)
{
    QString out;
    for (const PropertyBag::Entry& e : bag.entries()) {
        if (e.value.typeId() == QMetaType::QFont) {
            const QFont f = e.value.value<QFont>();
            out += QStringLiteral("BeginProperty %1\n").arg(e.name);
            out += QStringLiteral("   Name = %1\n").arg(formatValue(QVariant::fromValue(f.family())));
            out += QStringLiteral("   Size = %1\n").arg(QString::number(f.pointSizeF(), 'g', 15));
            // 700 and 400 lie on either side of the 600 limit in parse(), so the bold state reads
            // back the same.
            out += QStringLiteral("   Weight = %1\n").arg(f.bold() ? 700 : 400);
            out += QStringLiteral("   Italic = %1\n").arg(formatValue(DispatchValue::fromBool(f.italic())));
            out += QStringLiteral("   Underline = %1\n").arg(formatValue(DispatchValue::fromBool(f.underline())));
            out += QStringLiteral("   Strikethrough = %1\n").arg(formatValue(DispatchValue::fromBool(f.strikeOut())));
            out += QStringLiteral("EndProperty\n");
            continue;
        }
        out += e.name + QStringLiteral(" = ") + formatValue(e.value) + QLatin1Char('\n');
    }
    return out;
}

} // namespace nb
