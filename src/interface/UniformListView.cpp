/*
 * Replaces QListView's per-item layout with arithmetic. With h as the first row's size hint, row r
 * spans r·h to (r+1)·h in content coordinates, so hit tests, rectangles, scrolling, painting and
 * selection are computed directly. updateGeometries sets the scroll range from rows × h, and
 * scrolling only repaints the viewport. Rows inserted above the view shift the scroll bar at once.
 * For removals, rowsAboutToBeRemoved measures the shift while the rows still exist, stores it in
 * m_removalShift, and follow() applies it after rowsRemoved. Hover is kept in a persistent index
 * so it tracks model changes.
 */
#include "UniformListView.h"

#include <QCursor>
#include <QHoverEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace tz {

UniformListView::UniformListView(QWidget* parent)
    : QListView(parent)
{
}

void UniformListView::setModel(QAbstractItemModel* model)
{
    QListView::setModel(model);
    if (model)
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { follow(std::exchange(m_removalShift, 0)); });
}

int UniformListView::rows() const { return model() ? model()->rowCount(rootIndex()) : 0; }

// Every row is assumed to have row 0's height. A negative hint counts as 0, which the other
// methods treat as "nothing to show".
int UniformListView::rowHeight() const { return rows() > 0 ? std::max(0, sizeHintForRow(0)) : 0; }

QRect UniformListView::visualRect(const QModelIndex& index) const
{
    const int height = rowHeight();
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != modelColumn() || height == 0)
        return {};
    // Example: height 20, row 7, vertical offset 100 gives y = 140 − 100 = 40 in the viewport.
    return QRect(-horizontalOffset(), index.row() * height - verticalOffset(), rowWidth(), height);
}

int UniformListView::rowWidth() const
{
    // A resize not yet delivered (the list not shown yet) has not reached the viewport.
    return std::min(viewport()->width(), maximumViewportSize().width());
}

QModelIndex UniformListView::indexAt(const QPoint& point) const
{
    const int height = rowHeight();
    const int y = point.y() + verticalOffset();
    // y < 0 is checked first because integer division truncates toward zero: −5 / 20 would
    // otherwise read as row 0. Example: offset 100, point y 45 gives content y 145, which is row 7
    // at height 20.
    if (height == 0 || y < 0 || point.x() < 0 || point.x() >= rowWidth() || y / height >= rows())
        return {};
    return model()->index(y / height, modelColumn(), rootIndex());
}

void UniformListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const int height = rowHeight();
    if (!index.isValid() || index.parent() != rootIndex() || height == 0)
        return;
    // The scroll range may wait for the layout the change of the rows asked for.
    executeDelayedItemsLayout();
    const int top = index.row() * height;
    const int view = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    switch (hint) {
    case PositionAtTop: bar->setValue(top); break;
    // Example: top 140, height 20, viewport 100 gives 60, so the row's bottom meets the viewport's
    // bottom. QScrollBar clamps values that fall outside its range.
    case PositionAtBottom: bar->setValue(top + height - view); break;
    case PositionAtCenter: bar->setValue(top - (view - height) / 2); break;
    case EnsureVisible:
        // The bar only moves when the row sticks out, and then just far enough to bring that edge
        // in.
        if (top < bar->value())
            bar->setValue(top);
        else if (top + height > bar->value() + view)
            bar->setValue(top + height - view);
        break;
    }
}

void UniformListView::doItemsLayout()
{
    // No row needs a place of its own: only the scroll range follows the rows.
    QAbstractItemView::doItemsLayout();
}

void UniformListView::updateGeometries()
{
    QAbstractItemView::updateGeometries();
    verticalScrollBar()->setPageStep(viewport()->height());
    // Example: 1000 rows of 20 in a 400-pixel viewport give a range of 0 to 19600. Fewer rows than
    // fit give 0.
    verticalScrollBar()->setRange(0, std::max(0, rows() * rowHeight() - viewport()->height()));
    // Rows are always as wide as the viewport, so there is nothing to scroll sideways.
    horizontalScrollBar()->setRange(0, 0);
}

// visualRect reads the offsets directly, so instead of moving pixels the whole viewport is
// repainted.
void UniformListView::scrollContentsBy(int, int) { viewport()->update(); }

void UniformListView::paintEvent(QPaintEvent* event)
{
    const int height = rowHeight();
    if (height == 0 || !itemDelegate())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    // Only rows meeting the damaged area are painted. Example: rect 0–399, offset 100, height 20
    // gives rows 5 to 24.
    const int first = std::max(0, (event->rect().top() + verticalOffset()) / height);
    const int last = std::min(rows() - 1, (event->rect().bottom() + verticalOffset()) / height);
    QPainter painter(viewport());
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
        option.rect = visualRect(index);
        // The state is reset for each row, so a previous row's selected or hover flags do not
        // carry over.
        option.state = state;
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        // Item-level disabling only applies while the view itself is enabled. A disabled view
        // keeps its state for every row.
        if (state.testFlag(QStyle::State_Enabled)) {
            const bool enabled = model()->flags(index).testFlag(Qt::ItemIsEnabled);
            option.state.setFlag(QStyle::State_Enabled, enabled);
            option.palette.setCurrentColorGroup(enabled ? QPalette::Normal : QPalette::Disabled);
        }
        option.state.setFlag(QStyle::State_HasFocus, focus && index == current);
        option.state.setFlag(QStyle::State_MouseOver, index == m_hover);
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

bool UniformListView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove: setHover(indexAt(static_cast<QHoverEvent*>(event)->position().toPoint())); break;
    // Enter carries no position here, so the cursor is mapped into the viewport.
    case QEvent::Enter: setHover(indexAt(viewport()->mapFromGlobal(QCursor::pos()))); break;
    case QEvent::HoverLeave:
    case QEvent::Leave: setHover({}); break;
    default: break;
    }
    return QListView::viewportEvent(event);
}

void UniformListView::setHover(const QModelIndex& index)
{
    if (index == m_hover)
        return;
    // Both the old and the new hovered rows are repainted. An invalid index yields an empty
    // rectangle, and that update does nothing.
    viewport()->update(visualRect(m_hover));
    m_hover = index;
    viewport()->update(visualRect(index));
}

QModelIndex UniformListView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int count = rows();
    if (count == 0)
        return {};
    // A page is the number of whole rows that fit, at least 1. Example: 400 / 20 gives 20.
    const int page = std::max(1, viewport()->height() / std::max(1, rowHeight()));
    // With no current row the start is −1, so MoveDown lands on row 0 and MoveUp clamps to row 0.
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    int target = row;
    switch (action) {
    case MoveHome: target = 0; break;
    case MoveEnd: target = count - 1; break;
    case MovePageUp: target = row - page; break;
    case MovePageDown: target = row + page; break;
    case MoveUp:
    case MovePrevious: target = row - 1; break;
    case MoveDown:
    case MoveNext: target = row + 1; break;
    case MoveLeft:
    case MoveRight: break;
    }
    // Clamping keeps every move in range. Left and right keep the current row, or row 0 when there
    // is none.
    return model()->index(std::clamp(target, 0, count - 1), modelColumn(), rootIndex());
}

void UniformListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    const int height = rowHeight();
    if (!selectionModel() || height == 0)
        return;
    const QRect area = rect.normalized();
    // The rectangle is in viewport coordinates and is turned into a row span. Rows past the end
    // are cut off, and an area wholly outside yields first > last.
    const int first = std::max(0, (area.top() + verticalOffset()) / height);
    const int last = std::min(rows() - 1, (area.bottom() + verticalOffset()) / height);
    if (first > last)
        return;
    selectionModel()->select(QItemSelection(model()->index(first, modelColumn(), rootIndex()),
                                            model()->index(last, modelColumn(), rootIndex())),
                             command);
}

void UniformListView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QListView::rowsInserted(parent, start, end);
    // Rows added above the top of the view push what it shows down by as much.
    const int height = rowHeight();
    // Example: 3 rows inserted at row 2 with height 20 and the bar at 100. Since 40 < 100, the
    // view moves by 60 to 160. Insertions at or below the top leave the view in place.
    if (parent == rootIndex() && start * height < verticalScrollBar()->value())
        follow((end - start + 1) * height);
}

void UniformListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    QListView::rowsAboutToBeRemoved(parent, start, end);
    // The part of the rows above the top of the view pulls what it shows up.
    const int height = rowHeight();
    const int value = verticalScrollBar()->value();
    // Only the part above the top counts. Example: rows 3–10 at height 20 with the bar at 100 give
    // min(220, 100) − 60 = 40, so the view moves up by 40.
    if (parent == rootIndex() && start * height < value)
        m_removalShift -= std::min((end + 1) * height, value) - start * height;
}

void UniformListView::follow(int shift)
{
    if (shift == 0)
        return;
    // The value is read before the range is updated, because a shrinking range could clamp it.
    const int value = verticalScrollBar()->value();
    // The range must match the new row count first, or the new value would be clamped to the old
    // range.
    updateGeometries();
    verticalScrollBar()->setValue(value + shift);
}

}  // namespace tz
