#pragma once

#include <QRectF>

namespace tz {

// Where the parts of a history row lie, for painting and for hit tests alike.
struct RowGeometry {
    static constexpr qreal minimumHeight = 69;
    static constexpr qreal padding = 10;
    static constexpr qreal spacing = 11;  // check box to row button
    static constexpr qreal labelSpacing = 12;  // inside the row button
    static constexpr qreal checkWidth = 16;
    static constexpr qreal checkHeight = 30;
    static constexpr qreal thumbSize = 43;
    static constexpr qreal textSpacing = 4;  // title to metadata line
    static constexpr qreal maximumDateWidth = 65;
    static constexpr qreal cornerRadius = 11;

    QRectF background;
    QRectF checkBox;
    QRectF button;  // the whole row button, gaps included
    QRectF thumb;
    QRectF title;
    QRectF metadata;
    QRectF date;

    // `row` is the row's rectangle (padding included); the date column is as
    // wide as its text up to 65; the line heights are those of the two fonts.
    static RowGeometry make(const QRectF& row, qreal dateTextWidth, qreal titleHeight, qreal metadataHeight);
};

}  // namespace tz
