// Store: the visible list and the stack. GUI thread; the list's searches run off it
// as readers of the history (History::startSearch).
#include "Store.h"

#include "ClipSearch.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <vector>

namespace tz {

std::vector<const Clip*> Store::visible() const
{
    const std::deque<Clip>& clips = m_history.clips();
    const std::vector<size_t> found = ClipSearch::matching(clips, m_query);
    std::vector<const Clip*> list;
    list.reserve(found.size());
    for (const size_t i : found)
        list.push_back(&clips[i]);
    if (m_prefs.newest)
        std::reverse(list.begin(), list.end());
    return list;
}

void Store::requestVisibleIds(QObject* context, std::function<void(std::vector<QUuid>)> done)
{
    m_history.startSearch<std::vector<QUuid>>(
        [query = m_query, newest = m_prefs.newest](const History& history, const std::atomic<bool>& cancelled) {
            const std::deque<Clip>& clips = history.clips();
            const std::vector<size_t> found = ClipSearch::matching(clips, query, &cancelled);
            // Ids in display order; every step looks at the cancel flag now and then, so
            // that a keystroke never waits for a million ids it no longer wants.
            std::vector<QUuid> ids;
            ids.reserve(found.size());
            for (size_t n = 0; n < found.size() && !(n % 4096 == 0 && cancelled); ++n)
                ids.push_back(clips[found[newest ? found.size() - 1 - n : n]].id);
            return ids;
        },
        [context = QPointer<QObject>(context), done = std::move(done)](std::vector<QUuid> ids) {
            if (context)
                done(std::move(ids));
        });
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

bool Store::isCompatible(const Clip& candidate) const
{
    if (m_selection.contains(candidate.id) || m_selection.ids.empty())
        return true;
    const Clip* head = clip(m_selection.ids.front());
    if (!head || !head->isComposable())
        return false;
    return candidate.isComposable();
}

void Store::toggle(const Clip& target, bool shift)
{
    // Compatibility is judged against the stack as it was before this toggle;
    // it is evaluated only for the ids the toggle visits.
    const OrderedSelection before = m_selection;
    const Clip* head = before.ids.empty() ? nullptr : clip(before.ids.front());
    const bool headComposable = head && head->isComposable();
    // A Shift range asks for every row it crosses: a set keeps a large stack cheap.
    const QSet<QUuid> stacked(before.ids.begin(), before.ids.end());
    // Only clips of the history can be checked, also into an empty stack.
    const auto isCompatible = [&](const QUuid& id) {
        const Clip* candidate = clip(id);
        if (!candidate)
            return false;
        if (before.ids.empty() || stacked.contains(id))
            return true;
        return headComposable && candidate->isComposable();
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
    emit stackOrFocusChanged();
}

void Store::clearSelection()
{
    setSelection({});
    emit stackOrFocusChanged();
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
    emit clipPreviewed(target.id);
    emit stackOrFocusChanged();
}

}  // namespace tz
