/*
 * Finds a menu item by caption and gives it an icon from the list. Options are read at the time of
 * each IconForMenuItem() call, so a later SetOptions() does not touch items already done.
 */
#include "platform/tray/MenuImages.h"

#include <QAction>
#include <QMenu>

namespace nb {

void MenuImages::SetOptions(bool showImages, int32_t imageSize, uint32_t maskColour, int32_t /*reserved1*/,
                            int32_t /*reserved2*/)
{
    m_showImages = showImages;
    m_imageSize = imageSize > 0 ? imageSize : 0;
    m_maskColour = maskColour;
}

QAction* MenuImages::FindItem(const QString& caption) const
{
    if (!m_window)
        return nullptr;
    // The search is recursive, so menus nested inside others are covered too.
    const auto menus = m_window->findChildren<QMenu*>();
    for (QMenu* menu : menus)
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->text() == caption)
                return a;
    return nullptr;
}

bool MenuImages::IconForMenuItem(const QString& caption, int index)
{
    QAction* item = FindItem(caption);
    // The list is held by plain pointer and must outlive these calls.
    if (!item || !m_list || index < 0 || index >= m_list->ImageCount())
        return false;
    QIcon image = m_list->Image(index);
    if (m_imageSize > 0) {
        // Render once at the asked size so the style does not rescale it.
        QIcon sized;
        sized.addPixmap(image.pixmap(m_imageSize, m_imageSize));
        image = sized;
    }
    item->setIcon(image);
    item->setIconVisibleInMenu(m_showImages);
    return true;
}

} // namespace nb
