/*
 * Turns key-down events and stored JSON records into global shortcut bindings, and decides which
 * combinations may be bindings. `from` and `isAcceptable` apply the same refusals: a primary
 * modifier is required, then the fixed refused keys, then the refusals that depend on the exact
 * modifier mask. `from` also translates the event's modifier bits into the binding's own bits.
 * `record` and `fromRecord` write and read the stored form, and `display` names the combination
 * for the user.
 */
#include "KeyBinding.h"

#include "KeyEvent.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>

namespace tz {
namespace {

// Return, Tab, Delete, Escape, Caps Lock, Function, keypad Clear and Enter,
// Forward Delete and the arrows: never a shortcut.
constexpr std::array<uint32_t, 13> alwaysRefused = {36, 48, 51, 53, 57, 63, 71, 76, 117, 123, 124, 125, 126};
// With Ctrl alone: select all, hide, undo, cut, copy, paste, quit, close,
// minimise, cancel and Space.
constexpr std::array<uint32_t, 11> refusedWithCommandAlone = {0, 4, 6, 7, 8, 9, 12, 13, 46, 47, 49};
constexpr uint32_t space = 49;
constexpr uint32_t escape = 53;

// Linear search, so it works for any container with begin and end, including the fixed arrays
// above.
bool contains(const auto& list, uint32_t key) { return std::find(list.begin(), list.end(), key) != list.end(); }

// Shift is not a primary modifier, so a mask of Shift alone, or 0, fails here.
bool hasPrimaryModifier(uint32_t mask)
{
    return mask & (KeyBinding::command | KeyBinding::option | KeyBinding::control);
}

// The refusals that depend on the whole mask.
bool refusedForMask(uint32_t key, uint32_t mask)
{
    // Exact comparisons: Ctrl+C (mask 0x100, key 8) is refused, but Ctrl+Shift+C has a different
    // mask and passes this branch.
    if (mask == KeyBinding::command)
        return contains(refusedWithCommandAlone, key);
    if (mask == (KeyBinding::option | KeyBinding::command))
        return key == space || key == escape;
    // Any mask holding Super, with or without other modifiers, loses Space.
    if (mask & KeyBinding::control)
        return key == space;
    return false;
}

// Accepts only a JSON number that is a whole value in 0 to 4294967295. Because the range test runs
// first, the uint64_t conversion never sees an out-of-range value. A fraction fails the round
// trip: 9.5 becomes 9, which differs from 9.5.
std::optional<uint32_t> unsigned32(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number < 0 || number > 4294967295.0 || number != double(uint64_t(number)))
        return std::nullopt;
    return uint32_t(number);
}

}  // namespace

// option | command is 0x800 | 0x100 = 0x900 = 2304, which display() shows as Ctrl+Alt+V.
KeyBinding KeyBinding::standard() { return {9, option | command, QStringLiteral("V")}; }

std::optional<KeyBinding> KeyBinding::from(const KeyEvent& event)
{
    const uint32_t flags = event.modifierFlags;
    if (!(flags & (KeyEvent::control | KeyEvent::option | KeyEvent::command)))
        return std::nullopt;
    if (flags & KeyEvent::function)
        return std::nullopt;
    // Rejects MacKeyCode::unknown (0xFFFF) and any other code above the range a binding may use.
    if (event.keyCode > 127)
        return std::nullopt;
    if (event.charactersIgnoringModifiers.isEmpty())
        return std::nullopt;
    if (contains(alwaysRefused, event.keyCode))
        return std::nullopt;
    // Rebuilds the mask in the binding's own bits. Caps Lock and the function flag are never
    // carried over. Example: an event with KeyEvent::command | KeyEvent::option becomes 0x100 |
    // 0x800 = 2304.
    uint32_t mask = 0;
    if (flags & KeyEvent::command)
        mask |= command;
    if (flags & KeyEvent::control)
        mask |= control;
    if (flags & KeyEvent::option)
        mask |= option;
    if (flags & KeyEvent::shift)
        mask |= shift;
    if (refusedForMask(event.keyCode, mask))
        return std::nullopt;
    // The label is upper-cased, so Ctrl+Alt+v gives {9, 2304, "V"}.
    return KeyBinding{event.keyCode, mask, event.charactersIgnoringModifiers.toUpper()};
}

// Runs the checks of `from` on a stored binding. Any bit outside allModifiers, such as 0x400, is
// refused.
bool KeyBinding::isAcceptable() const
{
    return hasPrimaryModifier(modifiers) && !(modifiers & ~allModifiers) && key <= 127 && !label.isEmpty()
        && !contains(alwaysRefused, key) && !refusedForMask(key, modifiers);
}

QString KeyBinding::display() const
{
    // The order Qt itself names modifiers in on Linux.
    QString text;
    if (modifiers & control)
        text += QStringLiteral("Super+");
    if (modifiers & command)
        text += QStringLiteral("Ctrl+");
    if (modifiers & option)
        text += QStringLiteral("Alt+");
    if (modifiers & shift)
        text += QStringLiteral("Shift+");
    return text + label;
}

// Serialising a one-element array yields ["…"] with JSON escaping applied. The mid() call drops
// the brackets and keeps the quoted, escaped string.
QByteArray KeyBinding::record() const
{
    // Members in declaration order, which QJsonObject (sorted) would not keep.
    const QByteArray quoted = QJsonDocument(QJsonArray{label}).toJson(QJsonDocument::Compact);
    return "{\"key\":" + QByteArray::number(key) + ",\"modifiers\":" + QByteArray::number(modifiers)
         + ",\"label\":" + quoted.mid(1, quoted.size() - 2) + '}';
}

std::optional<KeyBinding> KeyBinding::fromRecord(const QByteArray& json)
{
    // Malformed JSON gives a null document, which is not an object, so it is refused here like any
    // non-object document.
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const std::optional<uint32_t> key = unsigned32(object.value(QLatin1String("key")));
    const std::optional<uint32_t> modifiers = unsigned32(object.value(QLatin1String("modifiers")));
    const QJsonValue label = object.value(QLatin1String("label"));
    // A binding is built even when isAcceptable() would refuse it; callers check that separately.
    if (!key || !modifiers || !label.isString())
        return std::nullopt;
    return KeyBinding{*key, *modifiers, label.toString()};
}

}  // namespace tz
