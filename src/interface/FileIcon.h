#pragma once

#include <QRectF>

class QPainter;

namespace tz {

// Our own file and folder pictures for the file preview (the desktop's icon
// theme may have none): a page with a folded corner, or a folder.
namespace FileIcon {

// The picture's width for a height, kept in proportion.
qreal widthFor(bool folder, qreal height);
// Draws the picture centred in `rect`, as high as `rect`.
void paint(QPainter& painter, const QRectF& rect, bool folder, bool dark);

}  // namespace FileIcon
}  // namespace tz
