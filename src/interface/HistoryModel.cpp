#include "HistoryModel.h"

#include "HistoryRowDelegate.h"
#include "core/ClipSearch.h"
#include "core/HistoryChange.h"
#include "core/Store.h"

#include <algorithm>

namespace tz {

HistoryModel::HistoryModel(Store* store, QObject* parent)
    : QAbstractListModel(parent)
    , m_store(store)
{
    if (!store)
        return;
    m_newest = store->prefs().newest;
    connect(store, &Store::historyChanged, this, &HistoryModel::follow, Qt::DirectConnection);
    connect(store, &Store::queryChanged, this, &HistoryModel::scheduleRefresh);
    connect(store, &Store::prefsChanged, this, [this] {
        // Only the order changes the rows; the rest of the preferences only their look.
        if (m_store->prefs().newest != m_newest)
            scheduleRefresh();
        else
            scheduleRepaint();
    });
    for (auto signal : {&Store::selectionChanged, &Store::focusChanged, &Store::thumbnailsChanged})
        connect(store, signal, this, &HistoryModel::scheduleRepaint);
    refreshNow();
}

int HistoryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_ids.size()); }

QVariant HistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_ids.size()))
        return {};
    if (role == IdRole)
        return m_ids[size_t(index.row())];
    const Clip* clip = clipAt(index.row());
    if (!clip)
        return {};
    switch (role) {
    case Qt::DisplayRole: return clip->title();
    // A row is named by its title; its check box speaks as its description.
    case Qt::AccessibleTextRole: return clip->title();
    // The row's check box is painted, not a widget: its label travels as the
    // item's description, its state as the check state.
    case Qt::AccessibleDescriptionRole:
        return HistoryRowDelegate::checkBoxLabel(clip->title(), m_store->selection().contains(clip->id));
    case Qt::CheckStateRole: return m_store->selection().contains(clip->id) ? Qt::Checked : Qt::Unchecked;
    default: return {};
    }
}

QUuid HistoryModel::idAt(int row) const { return row >= 0 && row < int(m_ids.size()) ? m_ids[size_t(row)] : QUuid(); }

const Clip* HistoryModel::clipAt(int row) const
{
    return m_store && row >= 0 && row < int(m_ids.size()) ? m_store->clip(m_ids[size_t(row)]) : nullptr;
}

int HistoryModel::rowOf(const QUuid& id) const
{
    // The ends first: the newest and the oldest clips are the ones asked for most.
    if (m_ids.empty())
        return -1;
    if (m_ids.front() == id)
        return 0;
    if (m_ids.back() == id)
        return int(m_ids.size()) - 1;
    const auto found = std::find(m_ids.begin(), m_ids.end(), id);
    return found == m_ids.end() ? -1 : int(found - m_ids.begin());
}

int HistoryModel::newestRow() const
{
    if (!m_store || m_store->clips().empty() || m_ids.empty())
        return -1;
    // Shown, the newest clip is at the newest end of the rows.
    const int row = m_newest ? 0 : int(m_ids.size()) - 1;
    return m_ids[size_t(row)] == m_store->clips().back().id ? row : -1;
}

void HistoryModel::follow(const History::Change& change)
{
    std::visit(PerKind{
                   [this](const History::Added& added) {
                       if (added.end == History::Added::End::Newest)
                           addNewest(size_t(added.count));
                       else
                           addOldest(size_t(added.count));
                   },
                   [this](const History::Removed& removed) { remove(removed); },
                   [this](const History::Replaced&) { scheduleRefresh(); },
               },
               change);
    // The change stopped the search under way: it is asked again.
    if (m_searching)
        scheduleRefresh();
    scheduleSettle();
}

void HistoryModel::addNewest(size_t count)
{
    const std::deque<Clip>& clips = m_store->clips();
    const std::vector<size_t> found = ClipSearch::matchingIn(clips, clips.size() - std::min(count, clips.size()),
                                                             clips.size(), m_query);
    if (found.empty())
        return;
    const int rows = int(m_ids.size());
    const int added = int(found.size());
    // Oldest of them first: at the top of the newest-first order each goes above the one before.
    if (m_newest) {
        beginInsertRows({}, 0, added - 1);
        for (const size_t i : found)
            m_ids.push_front(clips[i].id);
    } else {
        beginInsertRows({}, rows, rows + added - 1);
        for (const size_t i : found)
            m_ids.push_back(clips[i].id);
    }
    endInsertRows();
}

void HistoryModel::addOldest(size_t count)
{
    const std::deque<Clip>& clips = m_store->clips();
    const std::vector<size_t> found = ClipSearch::matchingIn(clips, 0, count, m_query);
    if (found.empty())
        return;
    const int rows = int(m_ids.size());
    const int added = int(found.size());
    // Newest of them first: at the bottom of the newest-first order each goes below the one before.
    if (m_newest) {
        beginInsertRows({}, rows, rows + added - 1);
        for (auto i = found.rbegin(); i != found.rend(); ++i)
            m_ids.push_back(clips[*i].id);
    } else {
        beginInsertRows({}, 0, added - 1);
        for (auto i = found.rbegin(); i != found.rend(); ++i)
            m_ids.push_front(clips[*i].id);
    }
    endInsertRows();
}

void HistoryModel::remove(const History::Removed& removed)
{
    if (m_ids.empty())
        return;
    if (m_store->clips().empty()) {
        beginResetModel();
        m_ids.clear();
        endResetModel();
        return;
    }
    if (removed.oldest) {
        removeOldest(removed.ids);
        return;
    }
    std::vector<int> rows;
    // A few ids are looked for one by one; many in one pass over the rows.
    if (removed.ids.size() <= 8) {
        for (const QUuid& id : removed.ids)
            if (const auto found = std::find(m_ids.begin(), m_ids.end(), id); found != m_ids.end())
                rows.push_back(int(found - m_ids.begin()));
        std::sort(rows.begin(), rows.end());
    } else {
        for (size_t row = 0; row < m_ids.size(); ++row)
            if (removed.ids.contains(m_ids[row]))
                rows.push_back(int(row));
    }
    removeRows(rows);
}

void HistoryModel::removeOldest(const QSet<QUuid>& ids)
{
    // The rows are in history order (or its reverse), so the oldest clips' rows are
    // the last of the newest-first order and the first of the oldest-first.
    const size_t rows = m_ids.size();
    size_t count = 0;
    while (count < rows && ids.contains(m_ids[m_newest ? rows - 1 - count : count]))
        ++count;
    if (count == 0)
        return;
    if (m_newest) {
        beginRemoveRows({}, int(rows - count), int(rows) - 1);
        m_ids.erase(m_ids.end() - qsizetype(count), m_ids.end());
    } else {
        beginRemoveRows({}, 0, int(count) - 1);
        m_ids.erase(m_ids.begin(), m_ids.begin() + qsizetype(count));
    }
    endRemoveRows();
}

void HistoryModel::removeRows(const std::vector<int>& rows)
{
    // Runs of neighbouring rows, each removed at once; very many runs in one reset.
    std::vector<std::pair<int, int>> runs;
    for (const int row : rows) {
        if (!runs.empty() && runs.back().second + 1 == row)
            runs.back().second = row;
        else
            runs.emplace_back(row, row);
    }
    constexpr size_t mostRuns = 64;
    if (runs.size() > mostRuns) {
        beginResetModel();
        for (auto run = runs.rbegin(); run != runs.rend(); ++run)
            m_ids.erase(m_ids.begin() + run->first, m_ids.begin() + run->second + 1);
        endResetModel();
        return;
    }
    // From the last, so that the rows before keep their numbers.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        beginRemoveRows({}, run->first, run->second);
        m_ids.erase(m_ids.begin() + run->first, m_ids.begin() + run->second + 1);
        endRemoveRows();
    }
}

void HistoryModel::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(this, &HistoryModel::refresh, Qt::QueuedConnection);
}

void HistoryModel::refresh()
{
    // Taken already by catchUp().
    if (!m_refreshPending)
        return;
    if (!m_store || m_store->clips().size() < searchOffThreadFrom) {
        refreshNow();
        return;
    }
    // A large history is searched off the GUI thread, so typing never waits for it;
    // the rows show the previous result until this one arrives.
    m_refreshPending = false;
    m_searching = true;
    m_store->requestVisibleIds(this, [this, query = m_store->query(), newest = m_store->prefs().newest](
                                         std::vector<QUuid> ids) { show(std::move(ids), query, newest); });
}

void HistoryModel::catchUp()
{
    if (m_refreshPending && m_store && m_store->clips().size() < searchOffThreadFrom)
        refreshNow();
}

void HistoryModel::scheduleRepaint()
{
    if (m_repaintPending)
        return;
    m_repaintPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_repaintPending = false;
            if (!m_ids.empty())
                emit dataChanged(index(0), index(int(m_ids.size()) - 1));
        },
        Qt::QueuedConnection);
}

void HistoryModel::refreshNow()
{
    m_refreshPending = false;
    if (!m_store)
        return;
    std::vector<QUuid> ids;
    const std::vector<const Clip*> shown = m_store->visible();
    ids.reserve(shown.size());
    for (const Clip* clip : shown)
        ids.push_back(clip->id);
    show(std::move(ids), m_store->query(), m_store->prefs().newest);
}

void HistoryModel::show(std::vector<QUuid> ids, const QString& query, bool newest)
{
    if (!m_store)
        return;
    m_searching = false;
    m_query = query;
    m_newest = newest;
    beginResetModel();
    m_ids.assign(ids.begin(), ids.end());
    endResetModel();
    settle();
}

void HistoryModel::scheduleSettle()
{
    if (m_settlePending)
        return;
    m_settlePending = true;
    QMetaObject::invokeMethod(this, &HistoryModel::settle, Qt::QueuedConnection);
}

void HistoryModel::settle()
{
    m_settlePending = false;
    // A snapshot on its way settles the rows itself.
    if (!m_store || m_refreshPending || m_searching)
        return;
    const bool countChanged = m_store->clips().size() != m_clipCount;
    m_clipCount = m_store->clips().size();
    emit refreshed(countChanged);
}

}  // namespace tz
