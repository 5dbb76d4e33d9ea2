#pragma once

#include <QString>

#include <optional>

namespace tz {

namespace FrontmostApplication {

// The name of the application that owns the active window (_NET_ACTIVE_WINDOW):
// its desktop entry's Name when one matches, else its WM_CLASS class.
// None when there is no X11 display, no active window or no name. Main thread.
std::optional<QString> name();

}  // namespace FrontmostApplication
}  // namespace tz
