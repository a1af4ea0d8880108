/*
 * Keeps keyed icons in the order they were added. Add() asks ItemIndex() first, so a key that
 * differs only in case is refused and the linear search has at most one match.
 */
#include "platform/tray/ImageList.h"

namespace nb {

bool ImageList::Add(const QString& key, const QIcon& image)
{
    if (ItemIndex(key) >= 0)
        return false;
    m_items.append({key, image});
    return true;
}

int ImageList::ItemIndex(const QString& key) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QIcon ImageList::Image(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index].image : QIcon();
}

QString ImageList::Key(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index].key : QString();
}

} // namespace nb
