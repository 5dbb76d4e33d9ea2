/*
 * A press records the pointer and window positions; move and release do nothing until one has
 * happened.
 */
#include "WindowMover.h"

#include <QWidget>

namespace tz {

void WindowMover::press(const QWidget& window, QPointF globalPosition)
{
    m_start = globalPosition;
    m_windowStart = window.pos();
}

bool WindowMover::move(QWidget& window, QPointF globalPosition) const
{
    if (!m_start)
        return false;
    // Press at (100,50) with the window at (10,10), pointer now at (130,60): the window goes to
    // (40,20).
    window.move(m_windowStart + (globalPosition - *m_start).toPoint());
    return true;
}

bool WindowMover::release()
{
    if (!m_start)
        return false;
    m_start.reset();
    return true;
}

}  // namespace tz
