// Store: the visible list and the stack. GUI thread only.
#include "Store.h"

#include "ClipSearch.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace tz {

std::vector<const Clip*> Store::visible() const
{
    std::vector<const Clip*> list = ClipSearch::search(m_clips, m_query);
    if (m_prefs.newest)
        std::reverse(list.begin(), list.end());
    return list;
}

std::vector<const Clip*> Store::selected() const
{
    std::vector<const Clip*> list;
    list.reserve(m_selection.ids.size());
    for (const QUuid& id : m_selection.ids)
        if (const Clip* found = clip(id))
            list.push_back(found);
    return list;
}

bool Store::compatible(const Clip& candidate) const
{
    if (m_selection.contains(candidate.id) || m_selection.ids.empty())
        return true;
    const Clip* head = clip(m_selection.ids.front());
    if (!head || !head->composable())
        return false;
    return candidate.composable();
}

void Store::toggle(const Clip& target, bool shift)
{
    // Compatibility is judged against the stack as it was before this toggle;
    // it is evaluated only for the ids the toggle visits.
    const OrderedSelection before = m_selection;
    const Clip* head = before.ids.empty() ? nullptr : clip(before.ids.front());
    const bool headComposable = head && head->composable();
    // A Shift range asks for every row it crosses: a set keeps a large stack cheap.
    const QSet<QUuid> stacked(before.ids.begin(), before.ids.end());
    const auto isCompatible = [&](const QUuid& id) {
        if (before.ids.empty() || stacked.contains(id))
            return true;
        const Clip* candidate = clip(id);
        return headComposable && candidate && candidate->composable();
    };
    std::vector<QUuid> visibleIds;
    if (shift) {
        const std::vector<const Clip*> shown = visible();
        visibleIds.reserve(shown.size());
        for (const Clip* c : shown)
            visibleIds.push_back(c->id);
    }
    OrderedSelection selection = m_selection;
    selection.toggle(target.id, shift, visibleIds, isCompatible);
    setSelection(std::move(selection));
    if (onShelves)
        onShelves();
}

void Store::clearSelection()
{
    setSelection({});
    if (onShelves)
        onShelves();
}

void Store::moveSelection(const QUuid& id, int index)
{
    std::vector<QUuid> ids = m_selection.ids;
    const auto found = std::find(ids.begin(), ids.end(), id);
    if (found == ids.end())
        return;
    const int position = int(found - ids.begin());
    ids.erase(found);
    const int target = std::clamp(position < index ? index - 1 : index, 0, int(ids.size()));
    ids.insert(ids.begin() + target, id);
    OrderedSelection selection = m_selection;
    selection.ids = std::move(ids);
    setSelection(std::move(selection));
}

void Store::preview(const Clip& target)
{
    setFocus(target.id);
    if (onHistoryFocus)
        onHistoryFocus();
    if (onShelves)
        onShelves();
}

}  // namespace tz
