#pragma once
#include <QColor>
#include <QPalette>

namespace nbtest {

// Distinct colours for the palette roles the 3-D edges are drawn in, so each
// pixel of a frame tells which role it took. The window frame and the 3-D
// dark shadow share a role (Shadow).
namespace EdgeColours {
inline const QColor Face(200, 200, 200);       // button face (Button)
inline const QColor Highlight(255, 255, 255);  // button highlight (Light)
inline const QColor Light3D(230, 230, 230);    // 3-D light (Midlight)
inline const QColor Shadow(128, 128, 128);     // button shadow (Dark)
inline const QColor DarkShadow(20, 20, 20);    // 3-D dark shadow and window frame (Shadow)
inline const QColor Window(250, 250, 210);     // window (Base)
} // namespace EdgeColours

// `base` with those colours in every colour group.
inline QPalette edgePalette(QPalette base = QPalette())
{
    using namespace EdgeColours;
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        base.setColor(g, QPalette::Button, Face);
        base.setColor(g, QPalette::Light, Highlight);
        base.setColor(g, QPalette::Midlight, Light3D);
        base.setColor(g, QPalette::Dark, Shadow);
        base.setColor(g, QPalette::Shadow, DarkShadow);
        base.setColor(g, QPalette::Base, Window);
    }
    return base;
}

} // namespace nbtest
