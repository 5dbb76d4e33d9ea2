#include "HistoryModel.h"

#include "HistoryRowDelegate.h"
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
    connect(store, &Store::clipsChanged, this, &HistoryModel::scheduleRefresh);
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
    const auto found = std::find(m_ids.begin(), m_ids.end(), id);
    return found == m_ids.end() ? -1 : int(found - m_ids.begin());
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
    m_store->requestVisibleIds(this, [this](std::vector<QUuid> ids) { show(std::move(ids)); });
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
    show(std::move(ids));
}

void HistoryModel::show(std::vector<QUuid> ids)
{
    if (!m_store)
        return;
    const bool countChanged = m_store->clips().size() != m_clipCount;
    m_clipCount = m_store->clips().size();
    m_newest = m_store->prefs().newest;
    beginResetModel();
    m_ids = std::move(ids);
    endResetModel();
    emit refreshed(countChanged);
}

}  // namespace tz
