#pragma once

#include <QString>

#include <cstdint>

class QKeyEvent;

namespace tz {

// A key-down event as the shortcut rules read it: the modifier flags with the
// other platform's bits, the virtual key code of the key's position (see
// MacKeyCode), the characters the key types without modifiers, and whether it
// is an auto-repeat. Made from Qt's events at the edge; the rules never see Qt's.
struct KeyEvent {
    static constexpr uint32_t shift = 0x20000;
    static constexpr uint32_t control = 0x40000;
    static constexpr uint32_t option = 0x80000;
    static constexpr uint32_t command = 0x100000;
    static constexpr uint32_t function = 0x800000;
    static constexpr uint32_t capsLock = 0x10000;

    uint32_t modifierFlags = 0;
    uint16_t keyCode = 0;
    QString charactersIgnoringModifiers;
    bool repeat = false;

    // Ctrl is command, Alt option, Super control and Shift shift; the function
    // flag is set for the keys that carry it (X11 has no such modifier).
    static KeyEvent from(const QKeyEvent& event);
};

}  // namespace tz
