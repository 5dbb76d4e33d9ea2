#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;
class QTimer;

namespace tz {

// The rules of the stack shelf's scrolling while a row is dragged, in the
// list's coordinates (y grows downwards).
namespace StackAutoScroll {

inline constexpr int intervalMs = 40;
inline constexpr qreal edge = 28;
inline constexpr qreal stepLength = 12;
inline constexpr qreal sideSlack = 8;

// The step for a pointer `y` points below the top of a scroll view `height`
// high: up near the top edge, down near the bottom edge, else none. Both tests
// are strict and the top one wins.
qreal step(qreal y, qreal height);
// The new scroll origin of a document `documentHeight` high seen through a clip
// view `clipHeight` high.
qreal scrolled(qreal origin, qreal step, qreal documentHeight, qreal clipHeight);
// Whether `x` lies over the list content `width` wide, widened by 8 points on both sides.
bool isBeside(qreal x, qreal width);

}  // namespace StackAutoScroll

// The invisible probe behind the stack list's content. While active, a timer
// scrolls the enclosing scroll view every 40 ms when the pointer is near its
// top or bottom edge. It never takes a click.
class StackAutoScrollView : public QWidget {
    Q_OBJECT
public:
    explicit StackAutoScrollView(QWidget* parent = nullptr);

    void setActive(bool active);
    bool isActive() const;
    // One scroll step for the pointer where it is now.
    void step();
    // The scroll view the probe lies in; none outside one.
    QAbstractScrollArea* enclosingScrollView() const;

    // Where the pointer is, in global coordinates; the real pointer by default.
    void setPointer(std::function<QPoint()> pointer) { m_pointer = std::move(pointer); }

protected:
    bool event(QEvent* event) override;

private:
    QPointer<QTimer> m_timer;
    std::function<QPoint()> m_pointer;
};

}  // namespace tz
