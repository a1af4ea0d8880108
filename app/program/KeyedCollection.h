#pragma once
#include "runtime/values/RuntimeError.h"
#include <QList>
#include <QString>
#include <optional>

// A list with 1-based positions whose items may also carry a text key, as the
// classic Collection object is: keys are unique and compared without regard
// to case. A position outside 1..Count() or a key that is not there raises
// RuntimeError(InvalidCall); adding a key that is already there raises
// RuntimeError(DuplicateKey) and changes nothing.
template <typename T>
class KeyedCollection {
public:
    static constexpr int32_t DuplicateKey = 457;

    int32_t Count() const { return int32_t(m_items.size()); }

    // An empty key adds the item without a key.
    void Add(const T& item, const QString& key = QString())
    {
        if (!key.isEmpty() && find(key) >= 0)
            throw nb::RuntimeError(DuplicateKey, QStringLiteral("Nimbrelle"),
                                   QStringLiteral("This key is already associated with an element of this collection"));
        m_items.append(Entry{item, key});
    }

    const T& Item(int32_t position) const { return m_items.at(index(position)).item; }
    const T& Item(const QString& key) const { return m_items.at(index(key)).item; }
    void Remove(int32_t position) { m_items.removeAt(index(position)); }
    void Remove(const QString& key) { m_items.removeAt(index(key)); }
    bool Contains(const QString& key) const { return find(key) >= 0; }

    class const_iterator {
    public:
        using Inner = typename QList<typename KeyedCollection::Entry>::const_iterator;
        explicit const_iterator(Inner i) : m_i(i) {}
        const T& operator*() const { return m_i->item; }
        const_iterator& operator++() { ++m_i; return *this; }
        bool operator!=(const const_iterator& o) const { return m_i != o.m_i; }
        bool operator==(const const_iterator& o) const { return m_i == o.m_i; }
    private:
        Inner m_i;
    };
    const_iterator begin() const { return const_iterator(m_items.cbegin()); }
    const_iterator end() const { return const_iterator(m_items.cend()); }

private:
    struct Entry {
        T item;
        QString key;
    };
    qsizetype find(const QString& key) const
    {
        for (qsizetype i = 0; i < m_items.size(); ++i)
            if (!m_items.at(i).key.isEmpty() && m_items.at(i).key.compare(key, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    static nb::RuntimeError invalid() { return nb::RuntimeError(nb::RuntimeError::InvalidCall); }
    qsizetype index(int32_t position) const
    {
        if (position < 1 || position > m_items.size())
            throw invalid();
        return position - 1;
    }
    qsizetype index(const QString& key) const
    {
        const qsizetype i = key.isEmpty() ? -1 : find(key);
        if (i < 0)
            throw invalid();
        return i;
    }
    QList<Entry> m_items;
};
