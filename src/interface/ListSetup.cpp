/*
 * Configures a QListView to be drawn by its delegate alone; uniform item sizes let the view size
 * every row from one hint, which holds because the history delegate's size hint is the same for
 * each row.
 */
#include "ListSetup.h"

#include <QListView>
#include <QScrollBar>

namespace tz {

void setUpDelegateDrawnList(QListView& list)
{
    list.setUniformItemSizes(true);
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list.verticalScrollBar()->setSingleStep(24);
    list.setSelectionMode(QAbstractItemView::NoSelection);
    list.setEditTriggers(QAbstractItemView::NoEditTriggers);
    list.setFrameShape(QFrame::NoFrame);
    list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setAutoFillBackground(false);
    list.viewport()->setAutoFillBackground(false);
}

}  // namespace tz
