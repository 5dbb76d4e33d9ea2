#pragma once

#include <QPointer>
#include <QSet>
#include <QUuid>

#include <functional>

class QListView;

namespace tz {

class Store;

// Asks the store for the thumbnails of the rows a list shows, once per row
// coming on screen rather than on every repaint, and never from inside paint.
class OnScreenThumbnails {
public:
    // After a paint of `list`: `idAt` gives the clip id of a row; rows are
    // found at x = `probeX` of the viewport.
    void update(QListView& list, Store* store, int probeX, const std::function<QUuid(int)>& idAt);

private:
    QSet<QUuid> m_onScreen;
};

}  // namespace tz
