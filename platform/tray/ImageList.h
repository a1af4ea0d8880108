#pragma once
#include <QIcon>
#include <QList>
#include <QString>

namespace nb {

// A list of images, each under a key; positions count from 0 in the order
// the images were added. Keys are matched without regard to case.
class ImageList {
public:
    // Adds the image; an existing key is not added twice (false).
    bool Add(const QString& key, const QIcon& image);
    // Position of the image with that key, -1 when there is none.
    int ItemIndex(const QString& key) const;
    int ImageCount() const { return int(m_items.size()); }
    // The image at a position; a null icon outside the list.
    QIcon Image(int index) const;
    QString Key(int index) const;

private:
    struct Item {
        QString key;
        QIcon image;
    };
    QList<Item> m_items;
};

} // namespace nb
