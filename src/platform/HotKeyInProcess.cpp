/*
 * Hot keys kept entirely in memory: registrations get increasing numbers in an ordered map,
 * combinations marked as held elsewhere are refused, and press() reports the newest matching
 * registration through the pressed signal.
 */
#include "HotKeyInProcess.h"

#include "PlatformBackends.h"

namespace tz {

// Uses the platform backend's service when a backend is set and it yields one; otherwise an
// unavailable in-process service, so every registration fails.
std::shared_ptr<HotKeyService> HotKeyService::system()
{
    if (const auto& backend = PlatformBackends::current().hotKeys)
        if (std::shared_ptr<HotKeyService> service = backend())
            return service;
    return std::make_shared<HotKeyInProcess>(false);
}

std::optional<HotKeyService::Registration> HotKeyInProcess::registerHotKey(uint32_t key, uint32_t modifiers, HotKeyID id)
{
    // Duplicate combinations are accepted; numbers start at 1 and are never reused.
    if (!m_available || m_elsewhere.contains({key, modifiers}))
        return std::nullopt;
    const Registration registration = m_next++;
    m_registrations.emplace(registration, Entry{key, modifiers, id});
    return registration;
}

void HotKeyInProcess::unregisterHotKey(Registration registration) { m_registrations.erase(registration); }

void HotKeyInProcess::holdElsewhere(uint32_t key, uint32_t modifiers) { m_elsewhere.insert({key, modifiers}); }

void HotKeyInProcess::releaseElsewhere(uint32_t key, uint32_t modifiers) { m_elsewhere.erase({key, modifiers}); }

std::optional<HotKeyID> HotKeyInProcess::registeredID(uint32_t key, uint32_t modifiers) const
{
    // Registrations are numbered in order, so the last match is the newest.
    std::optional<HotKeyID> newest;
    for (const auto& [registration, entry] : m_registrations)
        if (entry.key == key && entry.modifiers == modifiers)
            newest = entry.id;
    return newest;
}

void HotKeyInProcess::press(uint32_t key, uint32_t modifiers)
{
    if (const std::optional<HotKeyID> id = registeredID(key, modifiers))
        emit pressed(*id);
}

}  // namespace tz
