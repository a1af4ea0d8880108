/*
 * Keeps named values in a list and looks them up through indexOf(), which set(), value(),
 * contains() and remove() share. The typed readers go through value() and convert with
 * DispatchValue; the typed writers compare with a default and then call set() or remove(). Because
 * set() is the one place that appends, and does so after a failed search, a name occurs at most
 * once whatever its case.
 */
#include "runtime/component/PropertyBag.h"
#include "runtime/component/DispatchValue.h"

namespace nb {

qsizetype PropertyBag::indexOf(const QString& name) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void PropertyBag::set(const QString& name, const QVariant& value)
{
    // An existing entry keeps its position and its first spelling: setting Caption and then
    // caption leaves one entry, named Caption, with the second value.
    const qsizetype i = indexOf(name);
    if (i >= 0)
        m_entries[i].value = value;
    else
        m_entries.append({name, value});
}

std::optional<QVariant> PropertyBag::value(const QString& name) const
{
    const qsizetype i = indexOf(name);
    if (i < 0)
        return std::nullopt;
    // nullopt means absence alone: a stored QVariant that is itself invalid still comes back as a
    // value, so the typed readers convert it instead of using the default.
    return m_entries[i].value;
}

bool PropertyBag::contains(const QString& name) const { return indexOf(name) >= 0; }

void PropertyBag::remove(const QString& name)
{
    const qsizetype i = indexOf(name);
    if (i >= 0)
        m_entries.removeAt(i);
}

QStringList PropertyBag::names() const
{
    QStringList out;
    out.reserve(m_entries.size());
    for (const Entry& e : m_entries)
        out << e.name;
    return out;
}

bool PropertyBag::operator==(const PropertyBag& other) const
{
    if (m_entries.size() != other.m_entries.size())
        return false;
    // Entries are compared position by position, so a=1, b=2 differs from b=2, a=1; the size check
    // above keeps the index valid in both lists.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].name.compare(other.m_entries[i].name, Qt::CaseInsensitive) != 0 ||
            m_entries[i].value != other.m_entries[i].value)
            return false;
    }
    return true;
}

bool PropertyBag::readBool(const QString& name, bool def) const
{
    const auto v = value(name);
    return v ? DispatchValue::toBool(*v) : def;
}

int16_t PropertyBag::readInt16(const QString& name, int16_t def) const
{
    const auto v = value(name);
    return v ? DispatchValue::toInt16(*v) : def;
}

int32_t PropertyBag::readInt32(const QString& name, int32_t def) const
{
    const auto v = value(name);
    return v ? DispatchValue::toInt32(*v) : def;
}

uint32_t PropertyBag::readColor(const QString& name, uint32_t def) const
{
    const auto v = value(name);
    return v ? DispatchValue::toColor(*v) : def;
}

QString PropertyBag::readString(const QString& name, const QString& def) const
{
    const auto v = value(name);
    return v ? DispatchValue::toString(*v) : def;
}

QFont PropertyBag::readFont(const QString& name, const QFont& def) const
{
    const auto v = value(name);
    return v ? DispatchValue::toFont(*v) : def;
}

void PropertyBag::writeBool(const QString& name, bool value, bool def)
{
    value == def ? remove(name) : set(name, DispatchValue::fromBool(value));
}

void PropertyBag::writeInt16(const QString& name, int16_t value, int16_t def)
{
    value == def ? remove(name) : set(name, DispatchValue::fromInt16(value));
}

// Reader and writer must agree on the default. With default 0, writing 5 and then 0 leaves no
// entry, and readInt32() returns 0 only if it is given 0 as well.
void PropertyBag::writeInt32(const QString& name, int32_t value, int32_t def)
{
    value == def ? remove(name) : set(name, DispatchValue::fromInt32(value));
}

void PropertyBag::writeColor(const QString& name, uint32_t value, uint32_t def)
{
    value == def ? remove(name) : set(name, DispatchValue::fromColor(value));
}

void PropertyBag::writeString(const QString& name, const QString& value, const QString& def)
{
    value == def ? remove(name) : set(name, DispatchValue::fromString(value));
}

void PropertyBag::writeFont(const QString& name, const QFont& value, const QFont& def)
{
    value == def ? remove(name) : set(name, DispatchValue::fromFont(value));
}

} // namespace nb
