#pragma once

#include <QFont>

namespace tz {

// The interface's font: Inter when it is installed, else the desktop's sans
// font. Sizes are in points, and a point is a logical pixel here.
namespace InterfaceFont {

QFont font(qreal points, QFont::Weight weight = QFont::Normal);
// The family used: "Inter", or the default sans family when Inter is missing.
QString family();

}  // namespace InterfaceFont
}  // namespace tz
