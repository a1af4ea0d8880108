#pragma once
#include <QIcon>
#include <QImage>
#include <QSize>
#include <cstdint>

// A picture object: a bitmap or an icon with its type. Other types (metafiles)
// can be named so that code refusing them can be tested.
class StdPicture {
public:
    enum Type : int16_t { None = 0, Bitmap = 1, Metafile = 2, Icon = 3, EnhancedMetafile = 4 };

    StdPicture() = default;
    static StdPicture fromBitmap(const QImage& bitmap);
    // `size` is the icon's own size, the one a plain icon draw uses.
    static StdPicture fromIcon(const QIcon& icon, const QSize& size = QSize(32, 32));
    static StdPicture ofType(Type type);

    Type type() const { return m_type; }
    bool isEmpty() const;
    const QImage& bitmap() const { return m_bitmap; }
    const QIcon& icon() const { return m_icon; }
    QSize iconSize() const { return m_iconSize; }
    // The icon at `size` with its transparency.
    QImage iconImage(const QSize& size) const;

private:
    Type m_type = None;
    QImage m_bitmap;
    QIcon m_icon;
    QSize m_iconSize;
};
