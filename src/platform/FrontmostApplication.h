#pragma once

#include <QString>

#include <optional>

namespace tz {

namespace FrontmostApplication {

// The name of the application that made the latest clipboard change: the
// program that owns the CLIPBOARD selection when its window tells (WM_CLASS,
// else its process through _NET_WM_PID or the X server), else the application
// of the active window (_NET_ACTIVE_WINDOW); a desktop entry's Name when one
// matches, else the class or program name. Never one of our own windows. None
// when there is no X11 display or nothing can be told. Any thread.
std::optional<QString> name();

}  // namespace FrontmostApplication
}  // namespace tz
