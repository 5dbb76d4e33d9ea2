#pragma once

#include <QPointer>
#include <QWidget>

class QPainter;

namespace tz {

struct Palette;

// The accent ring around the control that has the keyboard focus, drawn over
// the card so that it may reach past the control's own edges. It shows only
// when the focus came from the keyboard (Tab, Backtab, a shortcut), so a
// click or the window opening draws nothing.
class FocusRing : public QWidget {
    Q_OBJECT
public:
    // Rounds the ring like a circle.
    static constexpr qreal round = -1;

    // Draws a ring around `outline` (the control itself when none) while
    // `control` has keyboard focus; `radius` rounds its corners. A positive
    // `inset` draws it that far inside the outline (for a control as wide as the card).
    static void track(QWidget* control, qreal radius, QWidget* outline = nullptr, qreal inset = 0);

    // The control the ring is drawn around in `card`, if any.
    static QWidget* shownIn(const QWidget* card);
    // Draws the ring just outside `outline` in `palette`'s accent: for parts of a
    // control that are painted, not widgets.
    static void paint(QPainter& painter, const QRectF& outline, qreal radius, const Palette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusRing(QWidget* card);
    static FocusRing* of(QWidget* card);
    void show(QWidget* outline, qreal radius, qreal inset);
    void clear(const QWidget* outline);

    QPointer<QWidget> m_outline;
    qreal m_radius = 0;
    qreal m_inset = 0;
};

}  // namespace tz
