#pragma once

#include "HotKey.h"

#include <map>
#include <set>
#include <utility>

namespace tz {

// Hot keys inside the process: registrations succeed unless the service is
// unavailable or the combination is held "elsewhere", and press() plays a key.
// Without X11 the application gets an unavailable one.
class HotKeyInProcess : public HotKeyService {
    Q_OBJECT
public:
    explicit HotKeyInProcess(bool available = true) : m_available(available) {}

    std::optional<Registration> registerHotKey(uint32_t key, uint32_t modifiers, HotKeyID id) override;
    void unregisterHotKey(Registration registration) override;

    // Another program holds the combination from now on.
    void holdElsewhere(uint32_t key, uint32_t modifiers);
    // The other program lets it go.
    void releaseElsewhere(uint32_t key, uint32_t modifiers);
    // A press of the combination: reported when registered here.
    void press(uint32_t key, uint32_t modifiers);
    // Live registrations.
    size_t registrationCount() const { return m_registrations.size(); }
    // The id of the live registration of this combination, newest first; none when not registered.
    std::optional<HotKeyID> registeredID(uint32_t key, uint32_t modifiers) const;

private:
    struct Entry {
        uint32_t key;
        uint32_t modifiers;
        HotKeyID id;
    };
    bool m_available;
    Registration m_next = 1;
    std::map<Registration, Entry> m_registrations;
    std::set<std::pair<uint32_t, uint32_t>> m_elsewhere;
};

}  // namespace tz
