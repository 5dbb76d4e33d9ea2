/*
 * Keeps a process-wide registry of pasteboards by name, guarded by one mutex. general() caches the
 * backend's desktop pasteboard, or an in-process one when no backend provides it. withName() makes
 * in-process pasteboards on first use. data() and string() read through items().
 */
#include "Pasteboard.h"

#include "PasteboardInProcess.h"
#include "PlatformBackends.h"
#include "Utf8.h"


#include <map>
#include <mutex>

namespace tz {
namespace {

std::mutex registryMutex;
// A function-local static, so it is built on first use.
std::map<QString, std::shared_ptr<Pasteboard>>& registry()
{
    static std::map<QString, std::shared_ptr<Pasteboard>> pasteboards;
    return pasteboards;
}

}  // namespace

std::optional<QByteArray> PasteboardItem::data(const QString& type) const
{
    for (const auto& [t, bytes] : representations)
        if (t == type)
            return bytes;
    return std::nullopt;
}

QString Pasteboard::generalName() { return QStringLiteral("general"); }

std::shared_ptr<Pasteboard> Pasteboard::general()
{
    std::lock_guard lock(registryMutex);
    auto& pasteboards = registry();
    auto found = pasteboards.find(generalName());
    if (found != pasteboards.end())
        return found->second;
    std::shared_ptr<Pasteboard> made;
    // The backend hook may be empty or may return null; either way the in-process fallback is
    // used.
    if (const auto& backend = PlatformBackends::current().generalPasteboard)
        made = backend();
    if (!made)
        made = std::make_shared<PasteboardInProcess>(generalName());
    pasteboards.emplace(generalName(), made);
    return made;
}

std::shared_ptr<Pasteboard> Pasteboard::withName(const QString& name)
{
    // Delegates before locking: std::mutex is not recursive, and general() takes the same lock.
    if (name == generalName())
        return general();
    std::lock_guard lock(registryMutex);
    auto& slot = registry()[name];
    if (!slot)
        slot = std::make_shared<PasteboardInProcess>(name);
    return slot;
}

void Pasteboard::releaseGlobally(const QString& name)
{
    if (name == generalName())
        return;
    std::lock_guard lock(registryMutex);
    // Only the registry's reference is dropped; holders of the shared pointer keep their
    // pasteboard.
    registry().erase(name);
}

// The default watch is null, so callers fall back to polling changeCount().
std::unique_ptr<Pasteboard::Watch> Pasteboard::watchChanges(std::function<void(qint64)>) { return nullptr; }

std::optional<QByteArray> Pasteboard::data(const QString& type) const
{
    const auto all = items();
    // A failed read gives none, the same as a type that no item carries.
    if (!all)
        return std::nullopt;
    for (const PasteboardItem& item : *all)
        if (auto bytes = item.data(type))
            return bytes;
    return std::nullopt;
}

std::optional<QString> Pasteboard::string(const QString& type) const
{
    const auto bytes = data(type);
    if (!bytes)
        return std::nullopt;
    return decodeUtf8(*bytes);
}

}  // namespace tz
