#pragma once

#include <QRectF>
#include <QSizeF>

namespace tz::CenteredClipView {

// The visible rectangle of a document: kept inside the document, and centred
// on it along an axis where the document is smaller than the rectangle (the
// origin then goes negative, which puts the document in the middle).
QRectF constrainBoundsRect(const QRectF& proposed, const QSizeF& document);

}  // namespace tz::CenteredClipView
