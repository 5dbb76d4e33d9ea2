#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>

namespace tz {

// What a registration answers with when its combination is pressed.
struct HotKeyID {
    uint32_t signature = 0;
    uint32_t id = 0;
    bool operator==(const HotKeyID&) const = default;
};

// System-wide hot keys: a combination (a virtual key code of MacKeyCode and a
// KeyBinding modifier mask) is registered with an id, and every press of it
// while registered is reported with that id. Main thread.
class HotKeyService : public QObject {
    Q_OBJECT
public:
    using Registration = uint64_t;

    // The desktop's hot keys: X11 key grabs when Qt runs on xcb; elsewhere
    // (Wayland, offscreen) a service that refuses every registration.
    static std::shared_ptr<HotKeyService> system();

    // Registers the combination; none when another program holds it, the key
    // has no place on this keyboard, or no hot keys are available. One program
    // may register a combination again: it stays held until the last release.
    virtual std::optional<Registration> registerHotKey(uint32_t key, uint32_t modifiers, HotKeyID id) = 0;
    // Ends a registration; nothing for an unknown one.
    virtual void unregisterHotKey(Registration registration) = 0;

signals:
    // A registered combination was pressed; with several registrations of one
    // combination, the newest answers.
    void pressed(HotKeyID id);
};

}  // namespace tz
