/*
 * Keeps the clips in a deque, oldest first, with a hash from id to place that is offset by
 * `m_indexBase`, so that popping from the front or prepending leaves the stored places of the
 * other clips as they are. Each mutator first calls `m_readers.beforeChange()` and then returns a
 * Change that names what moved. Clips appended with a date before the newest date are kept as
 * "late" in a multimap and a set. While the rest stay in date order, trimming finds the oldest by
 * merging the two without sorting.
 */
#include "History.h"

#include <algorithm>
#include <iterator>

namespace tz {
namespace {

bool earlier(const Clip& a, const Clip& b) { return a.date < b.date; }

}  // namespace

History::History(QObject* receiver) : m_readers(receiver) {}

const Clip* History::find(const QUuid& id) const
{
    const auto found = m_index.constFind(id);
    // The stored place minus the base: after two clips leave the front the base is 2, so a clip
    // stored at 5 now sits at 3.
    return found == m_index.constEnd() ? nullptr : &m_clips[size_t(found.value() - m_indexBase)];
}

History::Change History::append(Clip clip)
{
    m_readers.beforeChange();
    // A late clip goes into both late containers and leaves `m_lastDate` unchanged, so the
    // in-order clips keep a single newest date.
    if (clip.date < m_lastDate) {
        m_late.emplace(clip.date, clip.id);
        m_lateIds.insert(clip.id);
    } else {
        m_lastDate = clip.date;
    }
    m_clips.push_back(std::move(clip));
    m_index.insert(m_clips.back().id, qsizetype(m_clips.size()) - 1 + m_indexBase);
    return Added{Added::End::Newest, 1};
}

History::Change History::prepend(std::vector<Clip> older)
{
    m_readers.beforeChange();
    const qsizetype count = qsizetype(older.size());
    // Order holds only if `older` is sorted, no clip is late, and its last clip is no later than
    // the current first.
    m_datesInOrder = m_datesInOrder && std::is_sorted(older.begin(), older.end(), earlier)
        && (older.empty() || m_clips.empty() || (m_late.empty() && !earlier(m_clips.front(), older.back())));
    if (m_clips.empty() && !older.empty())
        m_lastDate = older.back().date;
    m_clips.insert(m_clips.begin(), std::make_move_iterator(older.begin()), std::make_move_iterator(older.end()));
    // The clips there were keep their places: the base goes down by as many.
    m_indexBase -= count;
    for (qsizetype i = 0; i < count; ++i)
        m_index.insert(m_clips[size_t(i)].id, i + m_indexBase);
    return Added{Added::End::Oldest, count};
}

History::Change History::remove(const QSet<QUuid>& ids)
{
    m_readers.beforeChange();
    const bool oldest = removeClips(ids);
    return Removed{ids, oldest};
}

std::optional<History::Change> History::trimOldest(qsizetype limit)
{
    // A negative limit never trims.
    if (limit < 0 || qsizetype(m_clips.size()) <= limit)
        return std::nullopt;
    return remove(this->oldest(m_clips.size() - size_t(limit)));
}

QSet<QUuid> History::oldest(size_t count) const
{
    QSet<QUuid> oldest;
    oldest.reserve(qsizetype(count));
    // The history is nearly always in date order but for a few late clips: the
    // oldest are then the first, or a late one when it is earlier.
    if (m_datesInOrder) {
        auto late = m_late.begin();
        size_t first = 0;
        // Each step takes the earlier of the next in-order clip (late ones skipped) and the next
        // late one. On equal dates the strict `<` picks the in-order clip. The loop relies on
        // `count` not exceeding the clips, as `trimOldest` ensures.
        while (size_t(oldest.size()) < count) {
            while (first < m_clips.size() && m_lateIds.contains(m_clips[first].id))
                ++first;
            if (late != m_late.end() && (first == m_clips.size() || late->first < m_clips[first].date))
                oldest.insert((late++)->second);
            else
                oldest.insert(m_clips[first++].id);
        }
        return oldest;
    }
    std::vector<const Clip*> byDate;
    byDate.reserve(m_clips.size());
    for (const Clip& clip : m_clips)
        byDate.push_back(&clip);
    // A stable sort keeps history order among equal dates.
    std::stable_sort(byDate.begin(), byDate.end(), [](const Clip* a, const Clip* b) { return earlier(*a, *b); });
    for (size_t i = 0; i < count; ++i)
        oldest.insert(byDate[i]->id);
    return oldest;
}

void History::forgetLate(const QSet<QUuid>& ids)
{
    for (const QUuid& id : ids) {
        if (!m_lateIds.remove(id))
            continue;
        // `find` needs the clip still present. Several late clips may share a date, so the id
        // picks the entry.
        const auto [from, to] = m_late.equal_range(find(id)->date);
        for (auto late = from; late != to; ++late)
            if (late->second == id) {
                m_late.erase(late);
                break;
            }
    }
}

History::Change History::assign(std::deque<Clip> clips, QHash<QUuid, qsizetype> index)
{
    m_readers.beforeChange();
    m_clips = std::move(clips);
    m_datesInOrder = std::is_sorted(m_clips.begin(), m_clips.end(), earlier);
    m_late.clear();
    m_lateIds.clear();
    m_lastDate = m_clips.empty() ? std::numeric_limits<ReferenceTime>::lowest() : m_clips.back().date;
    // A given index is used only when its size matches; its places then need base 0.
    if (index.size() == qsizetype(m_clips.size())) {
        m_index = std::move(index);
        m_indexBase = 0;
    } else {
        rebuildIndex();
    }
    return Replaced{};
}

std::deque<Clip> History::takeAll()
{
    m_readers.beforeChange();
    m_index.clear();
    m_indexBase = 0;
    m_datesInOrder = true;
    m_late.clear();
    m_lateIds.clear();
    m_lastDate = std::numeric_limits<ReferenceTime>::lowest();
    return std::exchange(m_clips, {});
}

void History::rebuildIndex()
{
    m_index.clear();
    m_indexBase = 0;
    m_index.reserve(qsizetype(m_clips.size()));
    for (qsizetype i = 0; i < qsizetype(m_clips.size()); ++i)
        m_index.insert(m_clips[size_t(i)].id, i);
}

bool History::removeClips(const QSet<QUuid>& ids)
{
    // Runs before the clips leave, because `forgetLate` looks up their dates.
    if (!m_lateIds.isEmpty())
        forgetLate(ids);
    // The oldest, as trimming removes them, leave from the front: the others stay
    // where they are and keep their places in the index.
    qsizetype popped = 0;
    while (!m_clips.empty() && ids.contains(m_clips.front().id)) {
        m_index.remove(m_clips.front().id);
        m_clips.pop_front();
        ++m_indexBase;
        ++popped;
    }
    // Every id was popped from the front. An id not in the history makes the counts differ, and
    // the search below then runs.
    if (popped == ids.size())
        return true;
    const auto removed = [&](const Clip& clip) { return ids.contains(clip.id); };
    const auto first = std::find_if(m_clips.begin(), m_clips.end(), removed);
    // Nothing past the front matched, so the ids left over were not in the history.
    if (first == m_clips.end())
        return true;
    const size_t from = size_t(first - m_clips.begin());
    m_clips.erase(std::remove_if(first, m_clips.end(), removed), m_clips.end());
    for (const QUuid& id : ids)
        m_index.remove(id);
    // Only the shifted tail is renumbered when it is under a quarter of the clips: with 100 left
    // and `from` 90, 10 entries are updated instead of 100.
    if (m_clips.size() - from < m_clips.size() / 4)
        for (size_t i = from; i < m_clips.size(); ++i)
            m_index[m_clips[i].id] = qsizetype(i) + m_indexBase;
    else
        rebuildIndex();
    return false;
}

}  // namespace tz
