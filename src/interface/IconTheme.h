#pragma once

#include <QString>

namespace tz {

// The desktop's icon theme, which the file previews take their icons from.
namespace IconTheme {

// When the desktop configures no icon theme (a bare X11 session: Qt falls back
// to the empty "hicolor"), uses the first installed of a few common themes.
// Returns that theme's name, or empty when the desktop's own theme is used or
// no common theme is installed.
QString useInstalledWhenNoneConfigured();

}  // namespace IconTheme
}  // namespace tz
