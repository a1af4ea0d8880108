#pragma once
#include "platform/window/WinRect.h"

#include <QObject>
#include <QPoint>
#include <optional>

namespace nb {

// Confining the mouse pointer to a screen rectangle. While a clip is set,
// mouse moves outside it reach widgets as moves to the nearest point inside
// (and the pointer itself is put back where the platform allows). Clipping to
// the desktop rectangle, or to nothing, frees the pointer.
class PointerClip : public QObject {
    Q_OBJECT
public:
    static PointerClip& instance();

    // `rect` in screen pixels, right and bottom outside; nullptr frees the pointer.
    void clipCursor(const WinRect* rect);
    std::optional<WinRect> clip() const { return m_clip; }
    // The point pulled inside the clip (unchanged without a clip).
    QPoint confine(const QPoint& global) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PointerClip() = default;
    std::optional<WinRect> m_clip;
    bool m_installed = false;
    bool m_resending = false;
};

} // namespace nb
