/*
 * A one-pixel rule that stretches to any width, filled with its surface palette's line colour.
 */
#include "Separator.h"

#include "Surface.h"

#include <QPainter>

namespace tz {

Separator::Separator(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Separator::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Surface::paletteFor(this).line()); }

}  // namespace tz
