/*
 * Paints pictures onto a QImage with a transparent, embossed or dotted look. The methods taking a
 * StdPicture check it first, then hand a bitmap over directly or turn an icon into one on a key
 * colour; most then share transparentCopy or disabledCopy with the methods that take a source
 * image. Colours come in as OLE values and are translated once, before the pixel loops. The corner
 * variants take the mask from the picture instead of from the caller.
 */
#include "controls/panel/PaintEffects.h"
#include "runtime/values/OleColor.h"
#include "runtime/values/RuntimeError.h"
#include <QPainter>

namespace {

constexpr uint32_t CornerFallback = 0xC0C0C0;
constexpr uint32_t Highlight3D = 0x80000014;
constexpr uint32_t ButtonShadow = 0x80000010;

// Alpha is forced to opaque, so the result can be written to a pixel as it is. A value that names
// no colour becomes black.
QRgb rgbOf(uint32_t ole)
{
    return nb::OleColor::translate(ole).value_or(QColor(Qt::black)).rgb() | 0xFF000000u;
}

// Compares red, green and blue only, so a source pixel matches the mask whatever its alpha.
bool sameColour(QRgb a, QRgb b) { return (a & 0xFFFFFFu) == (b & 0xFFFFFFu); }

// The loops write colours with setPixel, which in an indexed image would take the number as a
// palette index. Any format but the two 32-bit ones is therefore converted, and the caller's image
// keeps the new format.
void ensureWritable(QImage& img)
{
    if (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32)
        img = img.convertToFormat(QImage::Format_ARGB32);
}

[[noreturn]] void invalidPicture()
{
    throw nb::RuntimeError(PaintEffects::InvalidPicture, QStringLiteral("Glimmet"), QStringLiteral("Invalid picture"));
}

// Runs before the destination is touched, so a picture that is empty or neither bitmap nor icon
// throws without leaving a half-finished drawing.
void checkPicture(const StdPicture& pic)
{
    if (pic.isEmpty() || (pic.type() != StdPicture::Bitmap && pic.type() != StdPicture::Icon))
        invalidPicture();
}

// Copies the rectangle, leaving the destination where the source has `key`.
// Pixels outside either image are skipped.
void transparentCopy(QImage& dest, int xd, int yd, int w, int h, const QImage& src, int xs, int ys, QRgb key)
{
    ensureWritable(dest);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const int sx = xs + i, sy = ys + j, dx = xd + i, dy = yd + j;
            if (!src.valid(sx, sy) || !dest.valid(dx, dy))
                continue;
            const QRgb s = src.pixel(sx, sy);
            if (!sameColour(s, key))
                dest.setPixel(dx, dy, s | 0xFF000000u);
        }
    }
}

// A pixel is dark when it lies nearer black than white.
bool isDark(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c) < 383; }

// Draws an embossed outline: dark source pixels appear in the shadow colour, with a highlight copy
// one pixel to the right and below. Light and mask pixels leave the destination as it was.
void disabledCopy(QImage& dest, int xd, int yd, int w, int h, const QImage& src, int xs, int ys, QRgb mask,
                  QRgb highlight, QRgb shadow)
{
    ensureWritable(dest);
    // Must come before the buffer is sized, since a negative width cast to size_t would ask for a
    // huge block.
    if (w <= 0 || h <= 0)
        return;
    // Dark source pixels that are not the mask colour; outside the source
    // counts as light, like the white the mask turns into.
    std::vector<char> dark(size_t(w) * size_t(h), 0);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            if (!src.valid(xs + i, ys + j))
                continue;
            const QRgb s = src.pixel(xs + i, ys + j);
            // The mask colour never counts as dark, even when it is black. Otherwise the channel
            // sum decides: grey 127 gives 381 and is dark, grey 128 gives 384 and is light.
            dark[size_t(j) * size_t(w) + size_t(i)] = !sameColour(s, mask) && isDark(s);
        }
    }
    auto put = [&](int i, int j, QRgb c) {
        // The highlight's offset can step past the last column or row, so writes are limited to
        // the w by h area as well as to the image.
        if (i < w && j < h && dest.valid(xd + i, yd + j))
            dest.setPixel(xd + i, yd + j, c);
    };
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (dark[size_t(j) * size_t(w) + size_t(i)])
                put(i + 1, j + 1, highlight);
    // The shadow goes on after the highlight and wins where they meet: with dark pixels at (0,0)
    // and (1,1), pixel (1,1) ends as shadow and (2,2) as highlight.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (dark[size_t(j) * size_t(w) + size_t(i)])
                put(i, j, shadow);
}

// Takes the corner of the whole image, not of the rectangle being copied. An empty image has no
// such pixel, so the fallback grey is used.
QRgb cornerOf(const QImage& src)
{
    return src.valid(0, 0) ? src.pixel(0, 0) : rgbOf(CornerFallback);
}

// The icon as a plain draw puts it on a bitmap of `w` x `h` filled with `key`:
// pixels the icon covers take its colour, the others stay `key`.
QImage iconOnKey(const StdPicture& pic, int w, int h, QRgb key)
{
    QImage work(std::max(w, 0), std::max(h, 0), QImage::Format_RGB32);
    work.fill(key);
    // The icon is taken at its own size and not scaled: a larger one is cut off at w and h, a
    // smaller one leaves key colour around it.
    const QImage icon = pic.iconImage(pic.iconSize());
    for (int j = 0; j < std::min(h, icon.height()); ++j)
        for (int i = 0; i < std::min(w, icon.width()); ++i) {
            const QRgb c = icon.pixel(i, j);
            // At least half opaque counts as covered, so soft edges become hard ones. unusedColour
            // uses the same limit and has to agree with this.
            if (qAlpha(c) >= 128)
                work.setPixel(i, j, c | 0xFF000000u);
        }
    return work;
}

// A colour the icon does not use, to key it.
QRgb unusedColour(const StdPicture& pic)
{
    const QImage icon = pic.iconImage(pic.iconSize());
    // Begins with magenta and, when a covered pixel has that colour, moves on to (255, 1, 255),
    // then (255, 2, 254) and so on, for at most 256 tries.
    QRgb key = qRgb(0xFF, 0x00, 0xFF);
    for (int attempt = 0; attempt < 256; ++attempt) {
        bool used = false;
        for (int j = 0; j < icon.height() && !used; ++j)
            for (int i = 0; i < icon.width() && !used; ++i)
                used = qAlpha(icon.pixel(i, j)) >= 128 && sameColour(icon.pixel(i, j), key);
        if (!used)
            return key;
        key = qRgb(0xFF, attempt + 1, 0xFF - attempt);
    }
    return key;
}

} // namespace

void PaintEffects::PaintTransparentDC(QImage& hdcDest, int xDest, int yDest, int Width, int Height,
                                      const QImage& hdcSrc, int xSrc, int ySrc, uint32_t clrMask) const
{
    transparentCopy(hdcDest, xDest, yDest, Width, Height, hdcSrc, xSrc, ySrc, rgbOf(clrMask));
}

void PaintEffects::PaintDisabledDC(QImage& hdcDest, int xDest, int yDest, int Width, int Height, const QImage& hdcSrc,
                                   int xSrc, int ySrc, uint32_t clrMask, uint32_t clrHighlight,
                                   uint32_t clrShadow) const
{
    disabledCopy(hdcDest, xDest, yDest, Width, Height, hdcSrc, xSrc, ySrc, rgbOf(clrMask), rgbOf(clrHighlight),
                 rgbOf(clrShadow));
}

void PaintEffects::PaintNormalStdPic(QImage& hdcDest, int xDest, int yDest, int Width, int Height,
                                     const StdPicture& picSource, int xSrc, int ySrc) const
{
    checkPicture(picSource);
    ensureWritable(hdcDest);
    QPainter p(&hdcDest);
    if (picSource.type() == StdPicture::Bitmap) {
        // Source mode replaces the destination pixels, alpha included, where the default mode
        // would blend them.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(xDest, yDest), picSource.bitmap(), QRect(xSrc, ySrc, Width, Height));
    } else {
        // An icon is requested at the target size and blended by its alpha; the source offset
        // applies to bitmaps only.
        p.drawImage(QRect(xDest, yDest, Width, Height), picSource.iconImage(QSize(Width, Height)));
    }
}

// An icon is first drawn on the mask colour, so both its uncovered area and any covered pixel of
// exactly that colour stay transparent.
void PaintEffects::PaintTransparentStdPic(QImage& hdcDest, int xDest, int yDest, int Width, int Height,
                                          const StdPicture& picSource, int xSrc, int ySrc, uint32_t clrMask) const
{
    checkPicture(picSource);
    const QRgb key = rgbOf(clrMask);
    if (picSource.type() == StdPicture::Bitmap)
        transparentCopy(hdcDest, xDest, yDest, Width, Height, picSource.bitmap(), xSrc, ySrc, key);
    else
        transparentCopy(hdcDest, xDest, yDest, Width, Height, iconOnKey(picSource, Width, Height, key), 0, 0, key);
}

// For an icon the uncovered area carries the mask colour, which disabledCopy never counts as dark,
// so only the icon's own dark pixels are embossed.
void PaintEffects::PaintDisabledStdPic(QImage& hdcDest, int xDest, int yDest, int Width, int Height,
                                       const StdPicture& picSource, int xSrc, int ySrc, uint32_t clrMask,
                                       uint32_t clrHighlight, uint32_t clrShadow) const
{
    checkPicture(picSource);
    const QRgb key = rgbOf(clrMask);
    if (picSource.type() == StdPicture::Bitmap)
        disabledCopy(hdcDest, xDest, yDest, Width, Height, picSource.bitmap(), xSrc, ySrc, key, rgbOf(clrHighlight),
                     rgbOf(clrShadow));
    else
        disabledCopy(hdcDest, xDest, yDest, Width, Height, iconOnKey(picSource, Width, Height, key), 0, 0, key,
                     rgbOf(clrHighlight), rgbOf(clrShadow));
}

void PaintEffects::PaintTransCornerDC(QImage& hDestDC, int x, int y, int nWidth, int nHeight, const QImage& hSrcDC,
                                      int xSrc, int ySrc) const
{
    transparentCopy(hDestDC, x, y, nWidth, nHeight, hSrcDC, xSrc, ySrc, cornerOf(hSrcDC));
}

void PaintEffects::PaintDisabledCornerDC(QImage& hDestDC, int x, int y, int nWidth, int nHeight, const QImage& hSrcDC,
                                         int xSrc, int ySrc) const
{
    disabledCopy(hDestDC, x, y, nWidth, nHeight, hSrcDC, xSrc, ySrc, cornerOf(hSrcDC), rgbOf(Highlight3D),
                 rgbOf(ButtonShadow));
}

void PaintEffects::PaintTransCornerStdPic(QImage& hdcDest, int xDest, int yDest, int Width, int Height,
                                          const StdPicture& picSource, int xSrc, int ySrc) const
{
    checkPicture(picSource);
    if (picSource.type() == StdPicture::Bitmap) {
        transparentCopy(hdcDest, xDest, yDest, Width, Height, picSource.bitmap(), xSrc, ySrc,
                        cornerOf(picSource.bitmap()));
        return;
    }
    // An icon has no background corner to sample. A key the icon does not use keeps its covered
    // pixels from being dropped as background.
    const QRgb key = unusedColour(picSource);
    transparentCopy(hdcDest, xDest, yDest, Width, Height, iconOnKey(picSource, Width, Height, key), 0, 0, key);
}

void PaintEffects::PaintDisabledCornerStdPic(QImage& hdcDest, int xDest, int yDest, int Width, int Height,
                                             const StdPicture& picSource, int xSrc, int ySrc) const
{
    checkPicture(picSource);
    if (picSource.type() == StdPicture::Bitmap) {
        disabledCopy(hdcDest, xDest, yDest, Width, Height, picSource.bitmap(), xSrc, ySrc,
                     cornerOf(picSource.bitmap()), rgbOf(Highlight3D), rgbOf(ButtonShadow));
        return;
    }
    // A colour the icon does use would, as the mask, keep its dark pixels of that colour out of
    // the embossing, so a free one is looked for.
    const QRgb key = unusedColour(picSource);
    disabledCopy(hdcDest, xDest, yDest, Width, Height, iconOnKey(picSource, Width, Height, key), 0, 0, key,
                 rgbOf(Highlight3D), rgbOf(ButtonShadow));
}

void PaintEffects::PaintGreyScaleCornerStdPic(QImage& hdcDest, int xDest, int yDest, int Width, int Height,
                                              const StdPicture& picSource) const
{
    checkPicture(picSource);
    ensureWritable(hdcDest);
    QImage src;
    if (picSource.type() == StdPicture::Bitmap)
        src = picSource.bitmap().convertToFormat(QImage::Format_ARGB32);
    else
        src = picSource.iconImage(QSize(Width, Height));
    for (int j = 0; j < Height; ++j)
        for (int i = 0; i < Width; ++i) {
            // Only pixels with an even coordinate sum are drawn: (0,0) and (1,1) are, (1,0) is
            // not. The other half keeps the destination, which gives the faded look; the drawn
            // pixels retain their own colour.
            if ((i + j) % 2 != 0 || !src.valid(i, j) || !hdcDest.valid(xDest + i, yDest + j))
                continue;
            const QRgb c = src.pixel(i, j);
            if (qAlpha(c) >= 128)
                hdcDest.setPixel(xDest + i, yDest + j, c | 0xFF000000u);
        }
}

// Red is the lowest byte, then green, then blue: 0x123456 gives 86, 52 and 18. The three functions
// expect a plain, non-negative RGB value, so a system colour has to be translated first.
int32_t PaintEffects::GetRedAmount(int32_t iColor) { return iColor % 256; }

int32_t PaintEffects::GetGreenAmount(int32_t iColor) { return (iColor / 256) % 256; }

int32_t PaintEffects::GetBlueAmount(int32_t iColor) { return (iColor / 65536) % 256; }

// Averages channel by channel, as halving the sum of the whole numbers would let one channel spill
// into the next. Halves are dropped: 0x0000FF and 0xFF0000 give 127, 0 and 127, which is 0x7F007F.
int32_t PaintEffects::AverageColors(int32_t iColor1, int32_t iColor2)
{
    const int32_t r = (GetRedAmount(iColor1) + GetRedAmount(iColor2)) / 2;
    const int32_t g = (GetGreenAmount(iColor1) + GetGreenAmount(iColor2)) / 2;
    const int32_t b = (GetBlueAmount(iColor1) + GetBlueAmount(iColor2)) / 2;
    return r + 256 * g + 65536 * b;
}
