#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QUuid>

#include <vector>

namespace tz {

class Store;
struct Clip;

// The history list's rows: a snapshot of the ids of `Store::visible()`, taken
// again (once per turn of the event loop) when the clips, the query or the
// order change. Rows read their clip from the store when drawn, so a row whose
// clip left the history before the next snapshot simply draws nothing.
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

    // Takes the snapshot now instead of on the next turn of the event loop.
    void refreshNow();
    // Takes a snapshot still waiting now where that is quick (a history searched
    // on the GUI thread), so that a key acts on the rows the store holds.
    void catchUp();

signals:
    // After a new snapshot; `countChanged` when the number of clips in the
    // history differs from the previous snapshot's.
    void refreshed(bool countChanged);

private:
    // From this many clips on, the list's search runs off the GUI thread.
    static constexpr size_t searchOffThreadFrom = 20000;

    void scheduleRefresh();
    void refresh();
    void show(std::vector<QUuid> ids);
    void scheduleRepaint();

    QPointer<Store> m_store;
    std::vector<QUuid> m_ids;
    size_t m_clipCount = 0;
    bool m_newest = true;
    bool m_refreshPending = false;
    bool m_repaintPending = false;
};

}  // namespace tz
