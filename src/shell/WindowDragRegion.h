#pragma once

#include <QPointF>
#include <QRectF>

namespace tz {

// The part of the main window's header that moves the window: the header less
// its leading 90 points (the window buttons) and trailing 62 (Settings). The
// header's own widgets leave presses elsewhere unaccepted, so they reach the
// window, which asks this region whether to start a drag.
class WindowDragRegion {
public:
    static constexpr double leadingInset = 90;
    static constexpr double trailingInset = 62;
    static constexpr double headerHeight = 57;

    // `frame` in the coordinates of the widget that holds the region.
    explicit WindowDragRegion(const QRectF& frame) : m_frame(frame) {}

    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF& frame) { m_frame = frame; }

    // This region when `point` (in the holder's coordinates) lies inside it and
    // within the draggable band; none, so the click reaches the controls below.
    const WindowDragRegion* hitTest(const QPointF& point) const;

private:
    QRectF m_frame;
};

}  // namespace tz
