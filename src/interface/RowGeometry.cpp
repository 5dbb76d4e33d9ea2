/*
 * Lays out a history row from left to right: check box, row button, thumbnail, then title and
 * metadata stacked and centred between the thumbnail and a right-hand date column.
 */
#include "RowGeometry.h"

#include <algorithm>

namespace tz {

RowGeometry RowGeometry::make(const QRectF& row, qreal dateTextWidth, qreal titleHeight, qreal metadataHeight)
{
    RowGeometry g;
    g.background = row;
    const QRectF content = row.adjusted(padding, padding, -padding, -padding);
    const qreal middle = content.center().y();
    g.checkBox = QRectF(content.left(), middle - checkHeight / 2, checkWidth, checkHeight);
    g.button = QRectF(QPointF(g.checkBox.right() + spacing, content.top()), content.bottomRight());
    g.thumb = QRectF(g.button.left(), middle - thumbSize / 2, thumbSize, thumbSize);
    const qreal dateWidth = std::clamp(dateTextWidth, 0.0, maximumDateWidth);
    g.date = QRectF(g.button.right() - dateWidth, content.top(), dateWidth, content.height());
    const qreal textLeft = g.thumb.right() + labelSpacing;
    // For a row (0,0,400,69) with 80-wide date text, the date is clamped to 65 and starts at 325,
    // the text starts at 92 and is 325 − 12 − 92 = 221 wide; a row too narrow gets width 0.
    const qreal textWidth = std::max(0.0, g.date.left() - labelSpacing - textLeft);
    const qreal stackTop = middle - (titleHeight + textSpacing + metadataHeight) / 2;
    g.title = QRectF(textLeft, stackTop, textWidth, titleHeight);
    g.metadata = QRectF(textLeft, stackTop + titleHeight + textSpacing, textWidth, metadataHeight);
    return g;
}

}  // namespace tz
