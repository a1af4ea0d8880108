#pragma once
#include "runtime/values/RuntimeError.h"
#include <QList>

namespace nb {

// An ordered list addressed by 1-based positions, as the program's account,
// new-mail and known-ID lists are. A position outside 1..Count() raises
// RuntimeError(SubscriptOutOfRange). Iteration runs from position 1 on.
template <typename T>
class Collection {
public:
    int Count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }

    T& Item(int position) { check(position); return m_items[position - 1]; }
    const T& Item(int position) const { check(position); return m_items[position - 1]; }
    T& operator()(int position) { return Item(position); }
    const T& operator()(int position) const { return Item(position); }

    void Add(const T& item) { m_items.append(item); }
    void Add(T&& item) { m_items.append(std::move(item)); }
    void Remove(int position) { check(position); m_items.removeAt(position - 1); }
    void Clear() { m_items.clear(); }

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    const QList<T>& items() const { return m_items; }

private:
    void check(int position) const
    {
        if (position < 1 || position > m_items.size())
            throw RuntimeError(RuntimeError::SubscriptOutOfRange);
    }
    QList<T> m_items;
};

} // namespace nb
