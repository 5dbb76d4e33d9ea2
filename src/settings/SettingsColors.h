#pragma once

#include <QColor>

namespace tz {

// The desktop's standard signal colours in their light and dark forms, for the
// settings pages' red error lines and the appearance miniatures. Linux
// desktops publish no such set, so they are fixed here.
namespace SettingsColors {

QColor systemRed(bool dark);
QColor systemBlue(bool dark);
QColor systemYellow(bool dark);
QColor systemGreen(bool dark);

}  // namespace SettingsColors
}  // namespace tz
