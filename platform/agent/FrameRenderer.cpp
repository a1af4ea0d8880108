/*
 * Turns a manifest's layered SVG artwork into pixels. Cached frames and one-off images share one
 * painting routine, which works in manifest units scaled to the target. Parsed SVGs are kept by
 * path and survive a resize, which drops only the drawn frames.
 */
#include "platform/agent/FrameRenderer.h"

#include "platform/agent/CharacterFiles.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace nb {

FrameRenderer::FrameRenderer(const CharacterManifest& manifest)
    : m_manifest(manifest), m_size(manifest.width, manifest.height)
{
}

FrameRenderer::~FrameRenderer() = default;

void FrameRenderer::setSize(QSize size)
{
    // Clamping comes before the comparison, so going from 3000 to 4000 px square stays at 2048 and
    // keeps the cache.
    size = bounded(size);
    if (size == m_size)
        return;
    m_size = size;
    m_cache.clear();
}

QSvgRenderer* FrameRenderer::svg(const QString& path)
{
    auto it = m_svgs.find(path);
    if (it == m_svgs.end()) {
        // Read through the folder's cap, not by the SVG module: the file may
        // have grown since the manifest was checked.
        const std::optional<QByteArray> bytes = CharacterFiles::read(path, CharacterFiles::ArtworkCap);
        // A failed read stores an empty renderer, which draws nothing and stops further attempts
        // on that path.
        it = m_svgs.insert(path, bytes ? std::make_shared<QSvgRenderer>(*bytes) : std::make_shared<QSvgRenderer>());
    }
    return it->get();
}

void FrameRenderer::paint(QImage& target, int animation, int frame, int mouth)
{
    target.fill(Qt::transparent);
    if (animation < 0 || animation >= m_manifest.animations.size())
        return;
    const auto& frames = m_manifest.animations[animation].frames;
    if (frame < 0 || frame >= frames.size())
        return;
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(double(target.width()) / m_manifest.width, double(target.height()) / m_manifest.height);
    const QRectF whole(0, 0, m_manifest.width, m_manifest.height);
    for (const auto& l : frames[frame].layers) {
        p.save();
        p.setOpacity(l.opacity);
        // The painter applies the last call first: with origin (50,50), scale 2, x 10 and no
        // rotation, (60,50) becomes (10,0), then (20,0), then (80,50).
        p.translate(l.x + l.originX, l.y + l.originY);
        p.rotate(l.rotate);
        p.scale(l.scale, l.scale);
        p.translate(-l.originX, -l.originY);
        svg(l.image)->render(&p, whole);
        p.restore();
    }
    if (mouth >= 0 && mouth < m_manifest.mouths.size())
        svg(m_manifest.mouths[mouth])->render(&p, whole);
    ++m_draws;
}

FrameRenderer::Picture FrameRenderer::frame(int animation, int frame, int mouth)
{
    if (animation < 0 || frame < 0)
        return {};
    // Mouth -1 becomes 0 in the low eight bits, so animation 2, frame 3 without a mouth gives 2 *
    // 2^32 + 768. Mouth indexes must stay below 255 to keep clear of the frame bits.
    const qint64 key = (qint64(animation) << 32) | (qint64(frame) << 8) | qint64(mouth + 1);
    if (const Picture* cached = m_cache.find(key))
        return *cached;
    QImage img(m_size, QImage::Format_ARGB32_Premultiplied);
    paint(img, animation, frame, mouth);
    Picture pic;
    // The mask must be taken before the image is moved into the pixmap.
    pic.region = QRegion(QBitmap::fromImage(img.createAlphaMask()));
    pic.pixmap = QPixmap::fromImage(std::move(img));
    m_cache.insert(key, pic);
    return pic;
}

QImage FrameRenderer::image(int animation, int frame, QSize size, int mouth)
{
    QImage img(bounded(size), QImage::Format_ARGB32_Premultiplied);
    paint(img, animation, frame, mouth);
    return img;
}

} // namespace nb
