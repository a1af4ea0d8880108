#pragma once
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace nb {

// A control's stored state: named values in the order they were written.
// Names match without regard to case (forms store them in lower case, the
// controls use mixed case). Values are typed: Boolean, 16- or 32-bit integer,
// string, font; colours are stored as 32-bit integers.
//
// Reading a missing name gives the caller's default; a stored value of
// another type converts by the value rules (DispatchValue), and one that
// cannot raises nb::RuntimeError (type mismatch or overflow) so a bad stored
// form fails its read instead of showing garbage. Writing a value equal to the
// default leaves the name out (and drops an earlier value of that name), so
// only what differs from the defaults is kept.
class PropertyBag {
public:
    struct Entry {
        QString name;
        QVariant value;
    };

    bool readBool(const QString& name, bool def) const;
    int16_t readInt16(const QString& name, int16_t def) const;
    int32_t readInt32(const QString& name, int32_t def) const;
    uint32_t readColor(const QString& name, uint32_t def) const;
    QString readString(const QString& name, const QString& def) const;
    QFont readFont(const QString& name, const QFont& def) const;

    void writeBool(const QString& name, bool value, bool def);
    void writeInt16(const QString& name, int16_t value, int16_t def);
    void writeInt32(const QString& name, int32_t value, int32_t def);
    void writeColor(const QString& name, uint32_t value, uint32_t def);
    void writeString(const QString& name, const QString& value, const QString& def);
    void writeFont(const QString& name, const QFont& value, const QFont& def);

    // Stores a value as it is, replacing one of the same name in its place.
    void set(const QString& name, const QVariant& value);
    // The stored value, unconverted; nullopt when the name is not there.
    std::optional<QVariant> value(const QString& name) const;
    bool contains(const QString& name) const;
    void remove(const QString& name);
    void clear() { m_entries.clear(); }

    // Names as written, in order.
    QStringList names() const;
    const QList<Entry>& entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // Same names (without regard to case) with equal values, in the same order.
    bool operator==(const PropertyBag& other) const;

private:
    qsizetype indexOf(const QString& name) const;
    QList<Entry> m_entries;
};

} // namespace nb
