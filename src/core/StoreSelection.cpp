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

// One search of `requestVisibleIds` on the pool.
struct Store::Search {
    std::atomic<bool> cancelled{false};  // set under Searches::mutex
    std::function<void(std::vector<QUuid>)> deliver;  // GUI thread
};

// The searches reading the history. A newer request only cancels the search before
// it, so a keystroke never waits for another thread; a change of the history and
// the store's end wait until every search still reading it has stopped.
struct Store::Searches {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;  // under `mutex`
    // Counts changes of the history; a save reads it only if none came since it was asked for.
    std::atomic<quint64> changes{0};  // written under `mutex`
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
    cancelSearch();
    if (!m_searches)
        m_searches = std::make_shared<Searches>();
    auto search = std::make_shared<Search>();
    m_search = search;
    search->deliver = [context = QPointer<QObject>(context), done = std::move(done)](std::vector<QUuid> ids) {
        if (context)
            done(std::move(ids));
    };
    QThreadPool::globalInstance()->start([this, search, searches = m_searches, query = m_query, newest = m_prefs.newest] {
        {
            std::lock_guard lock(searches->mutex);
            if (search->cancelled)
                return;
            ++searches->running;
        }
        // The history cannot change while this runs: every change stops the search first.
        const std::vector<size_t> found = ClipSearch::matching(m_clips, query, &search->cancelled);
        // Ids in display order; every step looks at the cancel flag now and then, so
        // that a keystroke never waits for a million ids it no longer wants.
        std::vector<QUuid> ids;
        ids.reserve(found.size());
        for (size_t n = 0; n < found.size() && !(n % 4096 == 0 && search->cancelled); ++n)
            ids.push_back(m_clips[found[newest ? found.size() - 1 - n : n]].id);
        // Posted while still counted as running: once it is not, the store may be gone.
        if (!search->cancelled)
            onMainThread(this, [this, search, ids = std::move(ids)]() mutable {
                if (m_search == search)
                    search->deliver(std::move(ids));
            });
        {
            std::lock_guard lock(searches->mutex);
            --searches->running;
        }
        searches->idle.notify_all();
    });
}

void Store::cancelSearch()
{
    if (!m_search)
        return;
    {
        std::lock_guard lock(m_searches->mutex);
        m_search->cancelled = true;
    }
    m_search.reset();  // a result already on its way is dropped too
}

void Store::stopSearch() { stopReaders(true); }

void Store::stopReaders(bool historyChanges)
{
    cancelSearch();
    if (!m_searches)
        return;
    // Searches and saves that read stop within a few thousand clips; those still
    // queued never start.
    std::unique_lock lock(m_searches->mutex);
    if (historyChanges)
        ++m_searches->changes;
    m_searches->idle.wait(lock, [this] { return m_searches->running == 0; });
}

quint64 Store::readerGeneration()
{
    if (!m_searches)
        m_searches = std::make_shared<Searches>();
    return m_searches->changes.load();
}

bool Store::readHistory(quint64 generation, const std::function<void(const std::function<bool()>&)>& read)
{
    const std::shared_ptr<Searches> searches = m_searches;
    {
        std::lock_guard lock(searches->mutex);
        if (searches->changes.load() != generation)
            return false;
        ++searches->running;
    }
    read([&] { return searches->changes.load() != generation; });
    {
        std::lock_guard lock(searches->mutex);
        --searches->running;
    }
    searches->idle.notify_all();
    return true;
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
