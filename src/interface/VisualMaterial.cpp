/*
 * Fills a card's shape with one flat colour, chosen by whether the theme is dark.
 */
#include "VisualMaterial.h"

#include "ColorHex.h"

#include <QPainter>
#include <QPainterPath>

namespace tz::VisualMaterial {

void paint(QPainter& painter, const QPainterPath& shape, bool dark)
{
    painter.fillPath(shape, colorFromHex(dark ? u"1c1b22" : u"e9e8ee"));
}

}  // namespace tz::VisualMaterial
