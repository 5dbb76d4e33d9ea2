#pragma once

#include "core/History.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <deque>
#include <vector>

namespace tz {

class Store;
struct Clip;

// The history list's rows: the ids of `Store::visible()`. Each change of the
// history changes the rows it touches at once (clips added at either end are
// filtered by the query, removed clips leave their rows); a query, an order or a
// history replaced whole takes a new snapshot, once per turn of the event loop,
// searched off the GUI thread for a large history. Until the snapshot arrives the
// rows stay those of the query they were taken for, still following each change.
// Rows read their clip from the store when drawn.
class HistoryModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int IdRole = Qt::UserRole + 1;

    explicit HistoryModel(Store* store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    QUuid idAt(int row) const;
    const Clip* clipAt(int row) const;
    // The row showing `id`; -1 when it is not shown.
    int rowOf(const QUuid& id) const;
    // The row of the history's newest clip; -1 when it is not shown.
    int newestRow() const;

    // Takes the snapshot now instead of on the next turn of the event loop.
    void refreshNow();
    // Takes a snapshot still waiting now where that is quick (a history searched
    // on the GUI thread), so that a key acts on the rows the store holds.
    void catchUp();

signals:
    // Once the rows follow the store again: after a snapshot, or at the end of the
    // turn in which changes of the history changed them. `countChanged` when the
    // number of clips in the history differs from the previous time.
    void refreshed(bool countChanged);

private:
    // From this many clips on, the list's search runs off the GUI thread.
    static constexpr size_t searchOffThreadFrom = 20000;

    void follow(const History::Change& change);
    void addNewest(size_t count);
    void addOldest(size_t count);
    void remove(const History::Removed& removed);
    void removeOldest(const QSet<QUuid>& ids);
    // Removes the rows, in increasing order.
    void removeRows(const std::vector<int>& rows);
    void scheduleRefresh();
    void refresh();
    void show(std::vector<QUuid> ids, const QString& query, bool newest);
    void scheduleSettle();
    void settle();
    void scheduleRepaint();

    QPointer<Store> m_store;
    // The ids of the clips matching m_query, newest or oldest first as m_newest says.
    std::deque<QUuid> m_ids;
    QString m_query;
    bool m_newest = true;
    size_t m_clipCount = 0;
    bool m_refreshPending = false;
    // A search off the GUI thread was asked for and has not come back.
    bool m_searching = false;
    bool m_settlePending = false;
    bool m_repaintPending = false;
};

}  // namespace tz
