/*
 * After each paint, collects the clip ids of the visible rows. For each id not visible last time,
 * it posts a request to the store for its thumbnail, so rows that stay visible are not asked
 * again.
 */
#include "OnScreenThumbnails.h"

#include "core/Store.h"

#include <QListView>

namespace tz {

void OnScreenThumbnails::update(QListView& list, Store* store, int probeX, const std::function<QUuid(int)>& idAt)
{
    QSet<QUuid> now;
    const int rows = list.model() ? list.model()->rowCount() : 0;
    if (rows > 0) {
        // A probe that hits no row gives row −1, which is clamped to 0. A probe below the last row
        // falls back to the last row.
        const int first = std::max(0, list.indexAt(QPoint(probeX, 0)).row());
        const QModelIndex lastIndex = list.indexAt(QPoint(probeX, list.viewport()->height() - 1));
        const int last = lastIndex.isValid() ? lastIndex.row() : rows - 1;
        for (int row = first; row <= last; ++row)
            now.insert(idAt(row));
    }
    QPointer<Store> weak(store);
    for (const QUuid& id : std::as_const(now)) {
        if (m_onScreen.contains(id))
            continue;
        // Queued, so the request runs after the paint returns. The weak pointer skips it if the
        // store is gone.
        QMetaObject::invokeMethod(
            &list,
            [weak, id] {
                if (!weak)
                    return;
                if (const Clip* clip = weak->clip(id))
                    weak->requestThumbnail(*clip);
            },
            Qt::QueuedConnection);
    }
    m_onScreen = std::move(now);
}

}  // namespace tz
