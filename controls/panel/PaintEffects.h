#pragma once
#include "controls/panel/StdPicture.h"
#include <QImage>
#include <cstdint>

// Draws a picture, or a rectangle of one image, onto another image in one of
// four ways: unchanged, with one colour transparent, "disabled" (an embossed
// silhouette of the dark pixels: a highlight copy one pixel right and down
// under a shadow copy in place) and dithered. Colours are OLE colours (system
// colours allowed). Images stand for the device contexts of the classic
// drawing calls; they are true-colour, so no palette is involved. Lengths are
// pixels. Picture operations refuse an empty picture or one that is neither
// a bitmap nor an icon with error 481.
class PaintEffects {
public:
    static constexpr int32_t InvalidPicture = 481;

    void PaintDisabledStdPic(QImage& hdcDest, int xDest, int yDest, int Width, int Height,
                             const StdPicture& picSource, int xSrc, int ySrc, uint32_t clrMask, uint32_t clrHighlight,
                             uint32_t clrShadow) const;
    void PaintDisabledDC(QImage& hdcDest, int xDest, int yDest, int Width, int Height, const QImage& hdcSrc, int xSrc,
                         int ySrc, uint32_t clrMask, uint32_t clrHighlight, uint32_t clrShadow) const;
    void PaintTransparentDC(QImage& hdcDest, int xDest, int yDest, int Width, int Height, const QImage& hdcSrc,
                            int xSrc, int ySrc, uint32_t clrMask) const;
    void PaintTransparentStdPic(QImage& hdcDest, int xDest, int yDest, int Width, int Height,
                                const StdPicture& picSource, int xSrc, int ySrc, uint32_t clrMask) const;
    void PaintNormalStdPic(QImage& hdcDest, int xDest, int yDest, int Width, int Height, const StdPicture& picSource,
                           int xSrc, int ySrc) const;
    void PaintTransCornerDC(QImage& hDestDC, int x, int y, int nWidth, int nHeight, const QImage& hSrcDC, int xSrc,
                            int ySrc) const;
    void PaintDisabledCornerDC(QImage& hDestDC, int x, int y, int nWidth, int nHeight, const QImage& hSrcDC, int xSrc,
                               int ySrc) const;
    void PaintTransCornerStdPic(QImage& hdcDest, int xDest, int yDest, int Width, int Height,
                                const StdPicture& picSource, int xSrc, int ySrc) const;
    void PaintDisabledCornerStdPic(QImage& hdcDest, int xDest, int yDest, int Width, int Height,
                                   const StdPicture& picSource, int xSrc, int ySrc) const;
    // Every second pixel of the picture, in a checkerboard, over the destination.
    void PaintGreyScaleCornerStdPic(QImage& hdcDest, int xDest, int yDest, int Width, int Height,
                                    const StdPicture& picSource) const;

    static int32_t GetRedAmount(int32_t iColor);
    static int32_t GetGreenAmount(int32_t iColor);
    static int32_t GetBlueAmount(int32_t iColor);
    static int32_t AverageColors(int32_t iColor1, int32_t iColor2);
};
