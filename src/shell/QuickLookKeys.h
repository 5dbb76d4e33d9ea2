#pragma once

#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

namespace tz {

enum class QuickLookKeyAction { Pass, Open, Dismiss, Swallow };

namespace QuickLookKeys {

// Key codes as stored (the other platform's virtual key codes).
inline constexpr std::uint16_t space = 49;
inline constexpr std::uint16_t escape = 53;
inline constexpr std::uint16_t down = 125;
inline constexpr std::uint16_t up = 126;

// What Space and Escape do; the first matching rule wins.
QuickLookKeyAction action(std::uint16_t key, bool repeated, bool hasModifiers, bool inMain, bool inViewer, bool editing,
                          bool recording, bool hasFocus);

// The index in `visible` that Down (or Up) moves the focus to; none at either
// end of the list. Without a focused clip Down goes to the first, Up to the last.
std::optional<std::size_t> arrowTarget(const std::vector<QUuid>& visible, const std::optional<QUuid>& focus, bool down);

}  // namespace QuickLookKeys
}  // namespace tz
