#pragma once

#include <QPainterPath>
#include <QRectF>

namespace tz {

// The feather outline of the brand mark, fitted to a rectangle. Only ever
// stroked: its curve's control points lie outside the rectangle.
namespace Feather {

QPainterPath path(const QRectF& rect);

}  // namespace Feather
}  // namespace tz
