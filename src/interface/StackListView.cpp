/*
 * Shows the store's selected clips as a numbered list that can be reordered and trimmed. refresh
 * snapshots the selection's ids into m_ids; Model reports that count, and RowDelegate paints each
 * row from the store. Presses go either to a row's remove button or to a StackDragSource, whose
 * begin and end callbacks fill the shared StackDragState and switch the auto-scroll probe on and
 * off. Drag events over a row build a StackDrop for that row, which updates the insertion gap and
 * performs the move through the store. Store signals, when there is a store, trigger a refresh or
 * a repaint.
 */
#include "StackListView.h"

#include "InterfaceFont.h"
#include "ListSetup.h"
#include "OverlayScrollBar.h"
#include "StackAutoScroll.h"
#include "StackDragSource.h"
#include "StackRowAccessible.h"
#include "Surface.h"
#include "Symbols.h"
#include "core/Store.h"

#include <QAbstractListModel>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace tz {

// The rows by position; the ids are the list's snapshot of the stack.
class StackListView::Model : public QAbstractListModel {
public:
    explicit Model(StackListView* list)
        : QAbstractListModel(list)
        , m_list(list)
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // The list is flat: only the invisible root has rows.
        return parent.isValid() ? 0 : m_list->rowCount();
    }
    // Rows carry no data; the delegate reads each clip from the store by the row's id.
    QVariant data(const QModelIndex&, int) const override { return {}; }
    void reset(std::vector<QUuid>& into, std::vector<QUuid> ids)
    {
        // A reorder keeps the count and the scroll position; anything else starts over.
        if (ids.size() == into.size()) {
            // Any change of the same length takes this path, including one that swaps in different
            // ids.
            emit layoutAboutToBeChanged();
            into = std::move(ids);
            emit layoutChanged();
        } else {
            beginResetModel();
            into = std::move(ids);
            endResetModel();
        }
    }

private:
    StackListView* m_list;
};

class StackListView::RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(StackListView* list)
        : QStyledItemDelegate(list)
        , m_list(list)
        , m_numberFont(InterfaceFont::font(10))
        , m_titleFont(InterfaceFont::font(12))
    {
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // Every row is its drawn height plus one separator line; the width follows the viewport.
        return QSize(m_list->viewport()->width(), rowHeight + lineHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        const Store* store = m_list->m_store;
        const Clip* clip = store ? store->clip(m_list->idAt(row)) : nullptr;
        const Palette palette = Surface::paletteFor(m_list);
        const QRectF rect(option.rect.left() + sidePadding, option.rect.top(), option.rect.width() - 2 * sidePadding,
                          rowHeight);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const std::optional<int> insertion = m_list->m_state.insertion;
        // Gap 0 has its own accent line above the first row. Every other gap k lights the
        // separator below row k − 1: insertion 3 colours row 2's bottom line.
        if (row == 0 && insertion == 0)
            painter->fillRect(QRectF(rect.left(), rect.top(), rect.width(), lineHeight), palette.accent());
        painter->fillRect(QRectF(rect.left(), rect.bottom(), rect.width(), lineHeight),
                          insertion == row + 1 ? palette.accent() : palette.line());

        const QString number = QString::number(row + 1);
        painter->setFont(m_numberFont);
        painter->setPen(palette.accent());
        // The number is measured so the thumbnail starts right after it; wider numbers such as 12
        // push the thumbnail and title right.
        const qreal numberWidth = QFontMetricsF(m_numberFont).horizontalAdvance(number);
        painter->drawText(QRectF(rect.left(), rect.top(), numberWidth + 1, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          number);
        const QRectF thumb(rect.left() + numberWidth + spacing, rect.top() + (rowHeight - thumbSize) / 2, thumbSize,
                           thumbSize);
        // The thumbnail is left out when the id is no longer in the store.
        if (clip && store)
            m_thumb.paint(*painter, thumb, *store, *clip, palette);

        const QRectF remove(rect.right() - removeWidth, rect.top(), removeWidth, rowHeight);
        Symbols::paint(*painter, QStringLiteral("xmark"), remove, palette.secondaryText(), 10);
        const qreal titleLeft = thumb.right() + spacing;
        // On a very narrow row the title's width clamps at zero rather than going negative.
        const QRectF title(titleLeft, rect.top(), std::max<qreal>(0, remove.left() - spacing - titleLeft), rowHeight);
        painter->setFont(m_titleFont);
        painter->setPen(palette.primaryText());
        // Only the title's first line is drawn, elided at the right to fit the space before the
        // remove symbol.
        const QString text = m_list->titleAt(row);
        painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetricsF(m_titleFont).elidedText(text.section(QLatin1Char('\n'), 0, 0), Qt::ElideRight,
                                                                title.width()));
        painter->restore();
    }

private:
    static constexpr qreal spacing = 8;
    static constexpr qreal thumbSize = 28;
    StackListView* m_list;
    const QFont m_numberFont;
    const QFont m_titleFont;
    // Mutable so the const paint can use it.
    mutable ClipThumb m_thumb;
};

StackListView::StackListView(Store* store, std::unique_ptr<StackDragSession> session, QWidget* parent)
    : QListView(parent)
    , m_store(store)
    , m_model(new Model(this))
    , m_source(std::make_unique<StackDragSource>(std::move(session)))
{
    StackRowAccessible::install();
    setModel(m_model);
    setItemDelegate(new RowDelegate(this));
    setUpDelegateDrawnList(*this);
    setFocusPolicy(Qt::NoFocus);
    // Our own drop rules and auto-scroll replace the list's.
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setAutoScroll(false);
    // Both the list and its viewport accept drops, since drag events reach the viewport.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // As a child of the viewport, the probe finds this list as its enclosing scroll view; lowering
    // it keeps it behind the rows.
    m_probe = new StackAutoScrollView(viewport());
    m_probe->lower();
    new OverlayScrollBar(verticalScrollBar(), this);

    // begin records the dragged id and starts auto-scroll. end clears the id, stops the probe and
    // hides the gap, whether the drag was dropped or cancelled.
    m_source->begin = [this](const QUuid& id) {
        m_state.dragging = id;
        m_probe->setActive(true);
    };
    m_source->end = [this] {
        m_state.dragging.reset();
        m_probe->setActive(false);
        setInsertion(std::nullopt);
    };
    if (store) {
        connect(store, &Store::selectionChanged, this, &StackListView::refresh);
        connect(store, &Store::clipsChanged, this, &StackListView::refresh);
        connect(store, &Store::thumbnailsChanged, viewport(), qOverload<>(&QWidget::update));
        connect(store, &Store::prefsChanged, viewport(), qOverload<>(&QWidget::update));
    }
    // The first refresh fills the list from the current selection.
    refresh();
}

StackListView::~StackListView() = default;

void StackListView::refresh()
{
    std::vector<QUuid> ids;
    if (m_store) {
        const std::vector<const Clip*> selected = m_store->selected();
        ids.reserve(selected.size());
        for (const Clip* clip : selected)
            ids.push_back(clip->id);
    }
    // Unchanged ids only repaint, for example after a title change.
    if (ids == m_ids) {
        viewport()->update();
        return;
    }
    m_model->reset(m_ids, std::move(ids));
}

QRect StackListView::rowRect(int row) const
{
    const QRect item = visualRect(m_model->index(row));
    // The row rectangle leaves out the side padding and the separator line below it.
    return QRect(item.left() + sidePadding, item.top(), item.width() - 2 * sidePadding, rowHeight);
}

QRect StackListView::removeRect(int row) const
{
    const QRect rect = rowRect(row);
    // QRect::right is the last pixel column, so the +1 makes the remove area end exactly at the
    // row's right edge.
    return QRect(rect.right() + 1 - removeWidth, rect.top(), removeWidth, rowHeight);
}

std::optional<int> StackListView::rowAt(QPoint point) const
{
    const QModelIndex index = indexAt(point);
    // A point on a separator line or in the side padding belongs to no row.
    if (!index.isValid() || !rowRect(index.row()).contains(point))
        return std::nullopt;
    return index.row();
}

void StackListView::setInsertion(std::optional<int> insertion)
{
    m_state.insertion = insertion;
    viewport()->update();
}

void StackListView::shelves()
{
    emit shelvesUpdateRequested();
}

void StackListView::removeRow(int row)
{
    if (!m_store || row < 0 || row >= rowCount())
        return;
    const QUuid id = idAt(row);
    OrderedSelection selection = m_store->selection();
    // Every occurrence of the id leaves the selection before it is written back.
    std::erase(selection.ids, id);
    m_store->setSelection(std::move(selection));
    shelves();
}

std::optional<int> StackListView::rowOf(const QUuid& id) const
{
    const auto found = std::find(m_ids.begin(), m_ids.end(), id);
    return found == m_ids.end() ? std::nullopt : std::optional<int>(int(found - m_ids.begin()));
}

QString StackListView::titleAt(int row) const
{
    const Clip* clip = m_store && row >= 0 && row < rowCount() ? m_store->clip(idAt(row)) : nullptr;
    return clip ? clip->title() : QString();
}

void StackListView::moveUp(int row)
{
    // Move targets use the same gap numbering as drops, counted before the row is taken out.
    // Moving up targets gap row − 1, just before the previous row. Moving down targets gap row +
    // 2: row 1 goes to gap 3, just after row 2.
    if (m_store && row >= 0 && row < rowCount())
        m_store->moveSelection(idAt(row), row - 1);
}

void StackListView::moveDown(int row)
{
    if (m_store && row >= 0 && row < rowCount())
        m_store->moveSelection(idAt(row), row + 2);
}

void StackListView::fillContextMenu(QMenu& menu, int row)
{
    QAction* up = menu.addAction(QStringLiteral("Move up"));
    // The first row cannot move up, and the last row cannot move down.
    up->setEnabled(row > 0);
    connect(up, &QAction::triggered, this, [this, row] { moveUp(row); });
    QAction* down = menu.addAction(QStringLiteral("Move down"));
    down->setEnabled(row + 1 < rowCount());
    connect(down, &QAction::triggered, this, [this, row] { moveDown(row); });
}

void StackListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    // Thumbnails are updated after the list has painted, using the same row-to-id mapping.
    m_thumbnails.update(*this, m_store, sidePadding + 1, [this](int row) { return idAt(row); });
}

void StackListView::mousePressEvent(QMouseEvent* event)
{
    // Every press first drops a remove press left from before.
    m_pressedRemove.reset();
    const std::optional<int> row = rowAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !row)
        return;
    // The remove button wins; any other point inside the row that passes the hit test arms a
    // possible drag.
    if (removeRect(*row).contains(event->position().toPoint()))
        m_pressedRemove = idAt(*row);
    else if (StackDragSource::hitTest(QRectF(rowRect(*row)), event->position()))
        m_source->press(idAt(*row), event->position());
}

void StackListView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_source->isPressed())
        return;
    // The picture is the pressed row's, whatever lies under the pointer by now.
    m_source->move(event->position(), viewport(), [this](QPointF pressed) {
        const std::optional<int> row = rowAt(pressed.toPoint());
        if (!row)
            return StackDragPicture();
        // Drawn by the window, so the row keeps the card behind it.
        const QRect rect = rowRect(*row);
        QWidget* host = window();
        const QPixmap pixmap = host->grab(QRect(viewport()->mapTo(host, rect.topLeft()), rect.size()));
        // The hot spot is the press point inside the row: a press at (40, 70) on a row whose
        // top-left is (10, 50) holds the picture at (30, 20).
        return StackDragPicture{pixmap, pressed.toPoint() - rect.topLeft()};
    });
}

void StackListView::mouseReleaseEvent(QMouseEvent* event)
{
    // A release cancels any press that has not yet become a drag.
    m_source->release();
    const std::optional<QUuid> pressed = std::exchange(m_pressedRemove, std::nullopt);
    const std::optional<int> row = rowAt(event->position().toPoint());
    // A row is removed only when the release lands on the remove button of the same clip that was
    // pressed; sliding off cancels the removal.
    if (pressed && row && idAt(*row) == *pressed && removeRect(*row).contains(event->position().toPoint()))
        removeRow(*row);
}

// A double click is handled as a press, so its second click can still remove a row or start a
// drag.
void StackListView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void StackListView::contextMenuEvent(QContextMenuEvent* event)
{
    const std::optional<int> row = rowAt(event->pos());
    if (!row)
        return;
    QMenu menu(this);
    fillContextMenu(menu, *row);
    menu.exec(event->globalPos());
}

void StackListView::dragEnterEvent(QDragEnterEvent* event)
{
    // Only our own rows' drags, which carry plain text, are taken.
    if (m_state.dragging && event->mimeData()->hasText()) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// Over no row, dropRow hides the gap and ignores the event, and its callers then stop.
std::optional<int> StackListView::dropRow(QDropEvent* event)
{
    const std::optional<int> row = rowAt(event->position().toPoint());
    if (!row) {
        setInsertion(std::nullopt);
        event->ignore();
    }
    return row;
}

void StackListView::dragMoveEvent(QDragMoveEvent* event)
{
    const QPoint point = event->position().toPoint();
    const std::optional<int> row = dropRow(event);
    if (!row)
        return;
    // A fresh StackDrop for the hovered row shares the list's state, so the gap it sets is the one
    // the delegate paints.
    StackDrop drop(m_store, *row, m_state);
    if (!drop.validateDrop()) {
        event->ignore();
        return;
    }
    // The drop target expects y measured from the row's top, not the viewport's.
    drop.dropUpdated(point.y() - rowRect(*row).top());
    viewport()->update();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void StackListView::dragLeaveEvent(QDragLeaveEvent*) { setInsertion(std::nullopt); }

void StackListView::dropEvent(QDropEvent* event)
{
    const std::optional<int> row = dropRow(event);
    if (!row)
        return;
    StackDrop drop(m_store, *row, m_state);
    // performDrop clears the gap and the dragged id whether or not there is a store to move in.
    if (drop.performDrop()) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
    // The viewport is repainted so the accent gap line disappears.
    viewport()->update();
}

void StackListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // The probe is kept the size of the viewport.
    m_probe->setGeometry(viewport()->rect());
}

}  // namespace tz
