/*
 * Clamps a proposed visible rectangle into a document one axis at a time, with constrainAxis
 * handling x and then y.
 */
#include "CenteredClipView.h"

#include <algorithm>

namespace tz::CenteredClipView {
namespace {

double constrainAxis(double origin, double length, double document)
{
    // Example: a document 100 long under a rectangle 300 long gives origin -100, which centres the
    // document.
    if (document < length)
        return (document - length) / 2;
    return std::clamp(origin, 0.0, document - length);
}

}  // namespace

QRectF constrainBoundsRect(const QRectF& proposed, const QSizeF& document)
{
    return {constrainAxis(proposed.x(), proposed.width(), document.width()),
            constrainAxis(proposed.y(), proposed.height(), document.height()), proposed.width(), proposed.height()};
}

}  // namespace tz::CenteredClipView
