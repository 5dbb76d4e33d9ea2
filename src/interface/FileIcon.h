#pragma once

#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

namespace tz {

// A file's icon: its type's icon from the desktop's icon theme, and our own
// page or folder picture where the theme has none.
namespace FileIcon {

// The file's MIME type: a folder, pipe, socket or device by what it is, a
// regular file by its name and first bytes (the file is opened for nothing
// else), anything else by its name. Touches the file system: off the GUI thread.
QString typeOf(const QString& path);
// The type by the name alone, without touching the file system.
QString typeFromName(const QString& path);
// The theme's icon for the type, else its generic one; null when the theme has neither.
QIcon themeIcon(const QString& typeName);

// Draws the theme icon centred in `box` at its own aspect ratio, as large as
// fits, for the painter's device: from its scalable form, or from the picture
// the theme has for that size (a larger one made smaller), never stretched.
void paintThemed(QPainter& painter, const QIcon& icon, const QRectF& box);

// The picture's width for a height, kept in proportion.
qreal widthFor(bool folder, qreal height);
// Draws the picture centred in `rect`, as high as `rect`.
void paint(QPainter& painter, const QRectF& rect, bool folder, bool dark);

}  // namespace FileIcon
}  // namespace tz
