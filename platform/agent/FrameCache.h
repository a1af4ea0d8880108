#pragma once
#include <QHash>
#include <QPixmap>
#include <QRegion>
#include <list>

namespace nb {

// One drawn frame: its pixels and the region of its visible pixels.
struct FramePicture
{
    QPixmap pixmap;
    QRegion region;
};

// Drawn frames kept by a byte budget, the least recently used given up
// first: a big character has more frames than fit in any sane amount of
// memory (every animation, frame and mouth at 2048 px is gigabytes).
class FrameCache
{
public:
    explicit FrameCache(qint64 budgetBytes) : m_budget(budgetBytes) {}

    // The picture under key, now the most recently used; null when absent.
    const FramePicture* find(qint64 key);
    // Keeps the picture, giving up older ones until the budget holds (the
    // newest is always kept, even when it alone is over).
    void insert(qint64 key, const FramePicture& picture);
    void clear();

    qint64 bytes() const { return m_bytes; }
    qint64 budget() const { return m_budget; }
    int count() const { return int(m_order.size()); }
    // What a picture holds in memory: its pixels and its region's rectangles.
    static qint64 cost(const FramePicture& picture);

private:
    struct Entry
    {
        qint64 key;
        FramePicture picture;
        qint64 cost;
    };
    qint64 m_budget;
    qint64 m_bytes = 0;
    std::list<Entry> m_order; // most recently used first
    QHash<qint64, std::list<Entry>::iterator> m_index;
};

} // namespace nb
