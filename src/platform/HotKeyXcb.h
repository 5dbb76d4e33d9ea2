#pragma once

#include "HotKey.h"

#include <QByteArray>

#include <map>
#include <utility>
#include <vector>

class QSocketNotifier;
struct xcb_connection_t;

namespace tz {

// Hot keys as passive key grabs on the root window, on an X connection of our
// own, so the grabs and the presses they bring stay apart from Qt's traffic.
// Each combination is grabbed with every Caps Lock and Num Lock state, counted
// per key and modifiers so that only the last release ungrabs it, and grabbed
// again after the keyboard mapping changed (the lock and Alt/Super modifiers
// may have moved).
class HotKeyXcb : public HotKeyService {
    Q_OBJECT
public:
    // A service on the display `display` (DISPLAY when empty); null when no X
    // server answers.
    static std::unique_ptr<HotKeyXcb> open(const QByteArray& display = {});
    ~HotKeyXcb() override;

    std::optional<Registration> registerHotKey(uint32_t key, uint32_t modifiers, HotKeyID id) override;
    void unregisterHotKey(Registration registration) override;

private:
    // X modifier masks of the four modifiers and the two locks.
    struct Masks {
        uint16_t alt = 0x8;      // Mod1
        uint16_t super = 0x40;   // Mod4
        uint16_t numLock = 0x10; // Mod2
    };
    using Grab = std::pair<uint8_t, uint16_t>;  // X keycode, X modifiers without locks
    struct Entry {
        Grab grab;
        HotKeyID id;
    };

    HotKeyXcb(xcb_connection_t* connection, uint32_t root);
    uint16_t xModifiers(uint32_t modifiers) const;
    std::vector<uint16_t> lockVariants() const;
    bool grab(const Grab& grab);
    void ungrab(const Grab& grab);
    void readMasks();
    void mappingChanged();
    void readEvents();

    xcb_connection_t* m_connection;
    uint32_t m_root;
    Masks m_masks;
    QSocketNotifier* m_notifier = nullptr;
    Registration m_next = 1;
    std::map<Registration, Entry> m_registrations;
    std::map<Grab, int> m_grabCount;
};

}  // namespace tz
