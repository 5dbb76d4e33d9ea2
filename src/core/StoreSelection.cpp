// Store: the visible list and the stack. GUI thread; the list's searches run on the thread pool.
#include "Store.h"

#include "ClipSearch.h"
#include "platform/MainThread.h"

#include <QPointer>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace tz {

// One search of `requestVisibleIds` on the pool. The store stops it before any
// change of the history and before it dies.
struct Store::Search {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable stopped;
    bool running = false;  // under `mutex`
    std::function<void(std::vector<QUuid>)> deliver;  // GUI thread
};

std::vector<const Clip*> Store::visible() const
{
    const std::vector<size_t> found = ClipSearch::matching(m_clips, m_query);
    std::vector<const Clip*> list;
    list.reserve(found.size());
    for (const size_t i : found)
        list.push_back(&m_clips[i]);
    if (m_prefs.newest)
        std::reverse(list.begin(), list.end());
    return list;
}

void Store::requestVisibleIds(QObject* context, std::function<void(std::vector<QUuid>)> done)
{
    stopSearch();
    auto search = std::make_shared<Search>();
    m_search = search;
    search->deliver = [context = QPointer<QObject>(context), done = std::move(done)](std::vector<QUuid> ids) {
        if (context)
            done(std::move(ids));
    };
    QThreadPool::globalInstance()->start([this, search, query = m_query, newest = m_prefs.newest] {
        {
            std::lock_guard lock(search->mutex);
            if (search->cancelled)
                return;
            search->running = true;
        }
        // The history cannot change while this runs: every change stops the search first.
        const std::vector<size_t> found = ClipSearch::matching(m_clips, query, &search->cancelled);
        // Ids in display order; every step looks at the cancel flag now and then, so
        // that a keystroke never waits for a million ids it no longer wants.
        std::vector<QUuid> ids;
        ids.reserve(found.size());
        for (size_t n = 0; n < found.size() && !(n % 4096 == 0 && search->cancelled); ++n)
            ids.push_back(m_clips[found[newest ? found.size() - 1 - n : n]].id);
        // Posted while still running: once `running` drops the store may be gone.
        if (!search->cancelled)
            onMainThread(this, [this, search, ids = std::move(ids)]() mutable {
                if (m_search == search && !search->cancelled)
                    search->deliver(std::move(ids));
            });
        {
            std::lock_guard lock(search->mutex);
            search->running = false;
        }
        search->stopped.notify_all();
    });
}

void Store::stopSearch()
{
    if (!m_search)
        return;
    const std::shared_ptr<Search> search = std::move(m_search);
    std::unique_lock lock(search->mutex);
    search->cancelled = true;
    // A search that runs stops within a few thousand clips; one still queued never starts.
    search->stopped.wait(lock, [&] { return !search->running; });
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
    const auto isCompatible = [&](const QUuid& id) {
        if (before.ids.empty() || stacked.contains(id))
            return true;
        const Clip* candidate = clip(id);
        return headComposable && candidate && candidate->isComposable();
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
