#pragma once

#include <QtGlobal>

#include <cstdint>
#include <optional>

// The stored key codes are the virtual key codes of the US keyboard layout of
// the other platform (9 = V, 49 = Space, 53 = Escape). This table translates
// them to the keyboards Linux knows: evdev codes (X keycodes are evdev + 8 on
// every evdev-ruled server) and Qt's keys, for events that carry no scan code.
namespace tz::MacKeyCode {

// The code for keys that have none: above the range a binding may use.
inline constexpr uint16_t unknown = 0xFFFF;

// The virtual key code at the position of this X keycode; unknown when none.
uint16_t fromXKeycode(uint32_t xKeycode);
// The virtual key code of this Qt key (letters in either case); unknown when none.
uint16_t fromQtKey(int qtKey);
// The X keycode at the position of this virtual key code; none when the key has no place.
std::optional<uint8_t> xKeycode(uint32_t macKey);
// The Qt key of this virtual key code; 0 when none.
int qtKey(uint32_t macKey);
// True for the keys whose events carry the function flag: F-keys, arrows,
// Home, End, Page Up and Down, Forward Delete and Help.
bool isFunctionKey(uint32_t macKey);

}  // namespace tz::MacKeyCode
