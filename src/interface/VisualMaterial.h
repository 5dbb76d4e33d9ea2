#pragma once

class QPainter;
class QPainterPath;

namespace tz {

// Stands in for the translucent window material behind every card. X11 has no
// behind-window blur, so it is a flat fill, opaque so that a card rendered to
// an image never shows through.
namespace VisualMaterial {

void paint(QPainter& painter, const QPainterPath& shape, bool dark);

}  // namespace VisualMaterial
}  // namespace tz
