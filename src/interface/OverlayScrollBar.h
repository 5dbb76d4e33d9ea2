#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class QScrollBar;

namespace tz {

// A thin scroll indicator laid over the right edge of a list (the bottom edge
// for a horizontal scroll bar), in place of a scroll bar that would take room
// from the content. It shows while the pointer is
// over the list or the indicator is dragged, and drives the list's own
// (hidden) scroll bar.
class OverlayScrollBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barWidth = 10;

    OverlayScrollBar(QScrollBar* target, QWidget* list);

    // Whether the indicator is drawn: something to scroll, and the pointer over the list.
    bool isShowing() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isHorizontal() const;
    void placeAlongEdge();
    // The coordinate along the scroll bar's axis.
    qreal along(const QPointF& point) const;
    QRectF handleRect() const;
    void scrollToHandleTop(qreal top);

    QPointer<QScrollBar> m_target;
    QWidget* m_list;
    bool m_hovered = false;
    std::optional<qreal> m_grab;  // where in the handle the press was
};

}  // namespace tz
