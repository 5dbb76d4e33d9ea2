#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace tz {

struct KeyEvent;

// The global shortcut: a virtual key code (see MacKeyCode), a modifier mask of
// the bits below, and the key's character upper-cased. Stored exactly so;
// Ctrl, Alt, Super and Shift stand for command, option, control and shift.
struct KeyBinding {
    static constexpr uint32_t command = 0x100;
    static constexpr uint32_t shift = 0x200;
    static constexpr uint32_t option = 0x800;
    static constexpr uint32_t control = 0x1000;
    static constexpr uint32_t allModifiers = command | shift | option | control;

    uint32_t key = 0;
    uint32_t modifiers = 0;
    QString label;

    bool operator==(const KeyBinding&) const = default;

    // Ctrl+Alt+V.
    static KeyBinding standard();

    // The binding a key-down event stands for; none when the combination is
    // refused: no Ctrl, Alt or Super; a function key; no character; a key that
    // moves the focus or edits; or a combination the desktop and editors rely on.
    static std::optional<KeyBinding> from(const KeyEvent& event);

    // True when a binding made elsewhere (a stored one) could have come from
    // `from`: never a bare key, Shift alone, or bits outside the four modifiers.
    bool isAcceptable() const;

    // The combination with Linux key names, "Ctrl+Alt+V".
    QString display() const;

    // The stored form: {"key":9,"modifiers":2304,"label":"V"}.
    QByteArray record() const;
    // Reads the stored form; none unless "key" and "modifiers" are unsigned
    // 32-bit integers and "label" a string. Other members are ignored.
    static std::optional<KeyBinding> fromRecord(const QByteArray& json);
};

}  // namespace tz
