#pragma once
#include "platform/tray/ImageList.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>

class QAction;

namespace nb {

// Puts images from an image list beside the items of a window's menus. An item
// is found by its caption at the time of the call (the first item of the
// window's menus with exactly that text); the image then stays with that item.
class MenuImages {
public:
    // The window whose menus (QMenu children) are searched.
    void SetWindow(QWidget* window) { m_window = window; }
    // showImages: draw images at all; imageSize: pixels, 0 for the style's
    // size; maskColour: the background colour of the images, only recorded
    // (the images carry their own transparency); the last two are reserved
    // and must be 0.
    void SetOptions(bool showImages, int32_t imageSize, uint32_t maskColour, int32_t reserved1, int32_t reserved2);
    void SetImageList(const ImageList* list) { m_list = list; }
    // Gives the item with this caption the image at `index` of the list.
    // False when no such item or image exists.
    bool IconForMenuItem(const QString& caption, int index);

    QAction* FindItem(const QString& caption) const;
    int32_t ImageSize() const { return m_imageSize; }
    uint32_t MaskColour() const { return m_maskColour; }

private:
    QPointer<QWidget> m_window;
    const ImageList* m_list = nullptr;
    bool m_showImages = true;
    int32_t m_imageSize = 0;
    uint32_t m_maskColour = 0xFFFFFF;
};

} // namespace nb
