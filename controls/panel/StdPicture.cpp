/*
 * Each factory sets the type together with just the members that type uses, and the readers rely
 * on that pairing.
 */
#include "controls/panel/StdPicture.h"

StdPicture StdPicture::fromBitmap(const QImage& bitmap)
{
    StdPicture p;
    p.m_type = Bitmap;
    // RGB32 has no alpha channel; a null image stays null, which isEmpty() reports.
    p.m_bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
    return p;
}

StdPicture StdPicture::fromIcon(const QIcon& icon, const QSize& size)
{
    StdPicture p;
    p.m_type = Icon;
    p.m_icon = icon;
    p.m_iconSize = size;
    return p;
}

StdPicture StdPicture::ofType(Type type)
{
    StdPicture p;
    p.m_type = type;
    return p;
}

bool StdPicture::isEmpty() const
{
    switch (m_type) {
    case Bitmap: return m_bitmap.isNull();
    case Icon: return m_icon.isNull() || m_iconSize.isEmpty();
    case None: return true;
    // Metafile types hold no data here, yet count as not empty.
    default: return false;
    }
}

QImage StdPicture::iconImage(const QSize& size) const
{
    if (m_icon.isNull() || size.isEmpty())
        return {};
    QImage img = m_icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    // QIcon may return a pixmap smaller than asked for.
    if (img.size() != size)
        img = img.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return img;
}
