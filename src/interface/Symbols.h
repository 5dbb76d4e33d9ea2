#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace tz {

// Our own monochrome vector symbols, named like the symbols the interface asks
// for ("xmark", "magnifyingglass", "doc.on.doc.fill"…). A symbol of point size
// N fills an N × N square centred in the rectangle it is given.
namespace Symbols {

// Every name this library draws.
QStringList names();
bool contains(const QString& name);

// Draws the symbol; false (and nothing drawn) for an unknown name.
bool paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color, qreal pointSize);

// The symbol as a pixmap of `size` logical pixels; null for an unknown name.
QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio = 1.0);

}  // namespace Symbols
}  // namespace tz
