/*
 * Draws a checkable capsule switch and emits toggledByUser only from nextCheckState, the step the
 * button takes on the user's toggle, so setChecked stays silent.
 */
#include "ToggleSwitch.h"

#include "interface/Surface.h"

#include <QPainter>

namespace tz {

ToggleSwitch::ToggleSwitch(const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFixedSize(switchSize);
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void ToggleSwitch::nextCheckState()
{
    // The base flips the state first, so the signal carries the new value.
    QAbstractButton::nextCheckState();
    emit toggledByUser(isChecked());
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    const Palette palette = Surface::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    // In the 32 by 18 widget the track spans 0.5 to 31.5 across and 0.5 to 17.5 down, with radius
    // 8.5; the 14 px knob sits at x 2 when off or x 16 when on, at y 2.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    QColor off = palette.secondaryText();
    off.setAlphaF(0.3f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? palette.accent() : off);
    painter.drawRoundedRect(track, radius, radius);
    const qreal knob = track.height() - 3;
    const qreal x = isChecked() ? track.right() - 1.5 - knob : track.left() + 1.5;
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.drawEllipse(QRectF(x, track.top() + 1.5, knob, knob));
}

}  // namespace tz
