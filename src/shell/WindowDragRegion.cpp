/*
 * Answers whether a point in the holder's coordinates lies inside the frame and between the
 * leading and trailing insets, returning the region itself or null.
 */
#include "WindowDragRegion.h"

namespace tz {

const WindowDragRegion* WindowDragRegion::hitTest(const QPointF& point) const
{
    const QPointF local = point - m_frame.topLeft();
    const bool inside = local.x() >= 0 && local.y() >= 0 && local.x() < m_frame.width() && local.y() < m_frame.height();
    if (inside && local.x() >= leadingInset && local.x() <= m_frame.width() - trailingInset)
        return this;
    return nullptr;
}

}  // namespace tz
