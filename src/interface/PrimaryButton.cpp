/*
 * Draws the shelves' accent button: a continuous-corner fill in the palette's accent colour, a
 * white label on the left elided to fit, and an arrow symbol at the right edge. The constructor
 * fixes the height and lets the width stretch. sizeHint and paintEvent use the same measures:
 * 12-point side margins, a 12-point arrow and an 8-point gap.
 */
#include "PrimaryButton.h"

#include "ContinuousCorners.h"
#include "InterfaceFont.h"
#include "Surface.h"
#include "Symbols.h"

#include <QPainter>

namespace tz {

PrimaryButton::PrimaryButton(const QString& label, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(label);
    setAccessibleName(label);
    setFont(InterfaceFont::font(12));
    setFixedHeight(fixedHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize PrimaryButton::sizeHint() const
{
    // The label's advance plus left margin 12, gap 8, arrow 12 and right margin 12; a 60-point
    // label hints 104 wide.
    return QSize(fontMetrics().horizontalAdvance(text()) + 12 + 8 + 12 + 12, fixedHeight);
}

void PrimaryButton::paintEvent(QPaintEvent*)
{
    const Palette palette = Surface::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A disabled button keeps its colours and is only drawn fainter.
    painter.setOpacity(isEnabled() ? 1.0 : disabledOpacity);
    painter.fillPath(continuousPath(QRectF(rect()), 9), palette.accent());
    const QRectF content = QRectF(rect()).adjusted(12, 0, -12, 0);
    const QRectF arrow(content.right() - 12, content.center().y() - 6, 12, 12);
    painter.setFont(font());
    painter.setPen(Qt::white);
    // The label gives up the arrow and the gap on its right, so eliding stops before the arrow: a
    // 200-wide button has 176 of content and 156 for the label.
    const QRectF label = content.adjusted(0, 0, -(arrow.width() + 8), 0);
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, int(label.width())));
    Symbols::paint(painter, QStringLiteral("arrow.up.right"), arrow, Qt::white, 12);
}

}  // namespace tz
