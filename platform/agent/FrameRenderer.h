#pragma once
#include "platform/agent/CharacterManifest.h"
#include "platform/agent/FrameCache.h"

#include <QHash>
#include <QPixmap>
#include <QRegion>
#include <QSize>
#include <memory>

class QSvgRenderer;

namespace nb {

// Draws a character's frames from its SVG layers at whatever size the
// character has. A frame is drawn once per size and kept, with the region of
// its visible pixels for hit-testing, as long as the cache's byte budget
// allows; changing the size drops the cache.
class FrameRenderer
{
public:
    // Bigger than a screen: a character grown past it is drawn at this size
    // rather than asking for gigabytes of pixels.
    static constexpr int MaxSide = 2048;
    static QSize bounded(QSize size) { return size.boundedTo(QSize(MaxSide, MaxSide)).expandedTo(QSize(1, 1)); }

    explicit FrameRenderer(const CharacterManifest& manifest);
    ~FrameRenderer();

    void setSize(QSize size);
    QSize size() const { return m_size; }

    // Room for a few dozen frames at a normal size and four at the cap.
    static constexpr qint64 CacheBudget = 64 * 1024 * 1024;

    using Picture = FramePicture;
    // mouth: -1 none, otherwise an index into the manifest's mouths.
    Picture frame(int animation, int frame, int mouth = -1);
    // The frame as an image at any size, uncached (previews, screenshots).
    QImage image(int animation, int frame, QSize size, int mouth = -1);

    // Frames drawn since creation (for tests and benchmarks).
    int drawCount() const { return m_draws; }
    const FrameCache& cache() const { return m_cache; }

private:
    QSvgRenderer* svg(const QString& path);
    void paint(QImage& target, int animation, int frame, int mouth);

    const CharacterManifest& m_manifest;
    QSize m_size;
    QHash<QString, std::shared_ptr<QSvgRenderer>> m_svgs;
    FrameCache m_cache{CacheBudget};
    int m_draws = 0;
};

} // namespace nb
