/*
 * Pairs a recency list with a hash of iterators into it, so finding, promoting and evicting a
 * picture needs no search. List, hash and byte total must change together.
 */
#include "platform/agent/FrameCache.h"

namespace nb {

qint64 FrameCache::cost(const FramePicture& picture)
{
    const QSize s = picture.pixmap.size();
    return qint64(s.width()) * s.height() * qMax(1, picture.pixmap.depth() / 8) +
           qint64(picture.region.rectCount()) * qint64(sizeof(QRect));
}

const FramePicture* FrameCache::find(qint64 key)
{
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd())
        return nullptr;
    // Splicing relinks the node without copying it, so the iterator in the index stays valid.
    m_order.splice(m_order.begin(), m_order, *it);
    return &m_order.front().picture;
}

void FrameCache::insert(qint64 key, const FramePicture& picture)
{
    if (const auto it = m_index.constFind(key); it != m_index.constEnd()) {
        m_bytes -= (*it)->cost;
        m_order.erase(*it);
        m_index.remove(key);
    }
    const qint64 c = cost(picture);
    // A picture larger than the budget empties the list, then is stored anyway.
    while (!m_order.empty() && m_bytes + c > m_budget) {
        m_bytes -= m_order.back().cost;
        m_index.remove(m_order.back().key);
        m_order.pop_back();
    }
    m_order.push_front(Entry{key, picture, c});
    m_index.insert(key, m_order.begin());
    m_bytes += c;
}

void FrameCache::clear()
{
    m_order.clear();
    m_index.clear();
    m_bytes = 0;
}

} // namespace nb
