/*
 * Pure decision functions for the viewer's keys. action maps one key event and the state around it
 * to pass, open, dismiss or swallow, and arrowTarget turns Up or Down into an index in the visible
 * list. Neither keeps state, so the caller supplies everything on each call.
 */
#include "QuickLookKeys.h"

#include <algorithm>

namespace tz::QuickLookKeys {

QuickLookKeyAction action(std::uint16_t key, bool repeated, bool hasModifiers, bool inMain, bool inViewer, bool editing,
                          bool recording, bool hasFocus)
{
    // With modifiers held, or while editing or recording, every key passes before any other rule
    // is tried.
    if (hasModifiers || editing || recording)
        return QuickLookKeyAction::Pass;
    // Holding Space neither closes the viewer again nor reopens it.
    if (key == space && repeated && (inViewer || (inMain && hasFocus)))
        return QuickLookKeyAction::Swallow;
    if (inViewer && (key == space || key == escape))
        return QuickLookKeyAction::Dismiss;
    if (key == space && inMain && hasFocus)
        return QuickLookKeyAction::Open;
    return QuickLookKeyAction::Pass;
}

std::optional<std::size_t> arrowTarget(const std::vector<QUuid>& visible, const std::optional<QUuid>& focus, bool down)
{
    const auto found = focus ? std::find(visible.begin(), visible.end(), *focus) : visible.end();
    const long long count = static_cast<long long>(visible.size());
    // Without a focused clip in the list, the start sits one step outside it: -1 for Down and
    // count for Up. With 5 clips, Down gives 0 and Up gives 4; an empty list gives none.
    long long i = found != visible.end() ? found - visible.begin() : (down ? -1 : count);
    const long long target = down ? i + 1 : i - 1;
    if (target < 0 || target >= count)
        return std::nullopt;
    return static_cast<std::size_t>(target);
}

}  // namespace tz::QuickLookKeys
