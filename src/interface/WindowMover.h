#pragma once

#include <QPoint>
#include <QPointF>

#include <optional>

class QWidget;

namespace tz {

// Moves a top-level window by hand while the mouse button is held, for windows
// that draw their own title strip and cannot leave the move to a window manager.
class WindowMover {
public:
    // A press at `globalPosition` starts a move of `window`.
    void press(const QWidget& window, QPointF globalPosition);
    // Follows the pointer; false when no move is under way.
    bool move(QWidget& window, QPointF globalPosition) const;
    // Ends the move; false when none was under way.
    bool release();
    bool isMoving() const { return m_start.has_value(); }

private:
    std::optional<QPointF> m_start;
    QPoint m_windowStart;
};

}  // namespace tz
