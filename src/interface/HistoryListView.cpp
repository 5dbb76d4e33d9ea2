/*
 * Presents the store's clips as delegate-painted rows and routes keys, menus and painting through
 * the store. The focus lives in the store, not in the view's current index: focusedRow() maps the
 * store's focused id to a row, and moveFocus() asks the store to preview the arrow's target.
 * m_onCheckBox marks that row's check box as a second keyboard stop. Each paint draws the rows,
 * then the empty text, the check box ring and the thumbnail requests.
 */
#include "HistoryListView.h"

#include "ActionRole.h"
#include "FocusRing.h"
#include "HistoryModel.h"
#include "HistoryRowDelegate.h"
#include "ListSetup.h"
#include "OverlayScrollBar.h"
#include "PurgeAllMenu.h"
#include "QuickLookKeys.h"
#include "Surface.h"
#include "core/Store.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

namespace tz {

HistoryListView::HistoryListView(Store* store, QWidget* parent)
    : UniformListView(parent)
    , m_store(store)
    , m_model(new HistoryModel(store, this))
    , m_delegate(new HistoryRowDelegate(store, this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setUpDelegateDrawnList(*this);
    viewport()->setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    // ClickFocus lets a click give the list focus but keeps it out of the Tab chain.
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(QStringLiteral("History"));
    m_indicator = new OverlayScrollBar(verticalScrollBar(), this);
}

QString HistoryListView::emptyText() const
{
    // A history still being read is not empty.
    if (m_model->rowCount() > 0 || (m_store && !m_store->isLaunchFinished()))
        return {};
    return m_store && !m_store->query().isEmpty() ? QStringLiteral("No matching clips")
                                                  : QStringLiteral("No clips yet");
}

void HistoryListView::scrollToNewest(bool toTop)
{
    // A negative row means the newest clip has no row shown.
    const int row = m_model->newestRow();
    if (row < 0)
        return;
    scrollTo(m_model->index(row), toTop ? QAbstractItemView::PositionAtTop : QAbstractItemView::PositionAtBottom);
}

void HistoryListView::updateGeometries()
{
    UniformListView::updateGeometries();
    // The last row's spacing is part of its item; the rest of the bottom padding is added here.
    const int content = m_model->rowCount() * sizeHintForRow(0);
    const int extra = bottomPadding - HistoryRowDelegate::rowSpacing;
    if (m_model->rowCount() > 0)
        verticalScrollBar()->setRange(0, std::max(0, content + extra - viewport()->height()));
}

void HistoryListView::paintEvent(QPaintEvent* event)
{
    UniformListView::paintEvent(event);
    const QString empty = emptyText();
    if (!empty.isEmpty()) {
        QPainter painter(viewport());
        painter.setPen(Surface::paletteFor(this).secondaryText());
        painter.setFont(font());
        const QRect area
            = viewport()->rect().adjusted(HistoryRowDelegate::sidePadding, 0, -HistoryRowDelegate::sidePadding, 0);
        const int textHeight = fontMetrics().height();
        // The text sits in a band one line high whose top is emptyTextPadding (40) below the
        // viewport's top, between the side paddings.
        painter.drawText(QRect(area.left(), emptyTextPadding, area.width(), textHeight),
                         Qt::AlignHCenter | Qt::AlignVCenter, empty);
    }
    paintCheckBoxRing();
    requestThumbnailsOnScreen();
}

void HistoryListView::paintCheckBoxRing()
{
    // The ring shows only while the list itself has focus, the keyboard is on a check box and the
    // focused clip has a shown row.
    const int row = m_onCheckBox && hasFocus() ? focusedRow() : -1;
    const Clip* clip = row >= 0 ? m_model->clipAt(row) : nullptr;
    if (!clip)
        return;
    QPainter painter(viewport());
    const RowGeometry geometry = m_delegate->geometry(visualRect(m_model->index(row)), *clip);
    // The check box rectangle is widened by 1 on each side and shrunk by 6 at top and bottom
    // before the ring adds its own offset.
    FocusRing::paint(painter, geometry.checkBox.adjusted(-1, 6, 1, -6), 4, Surface::paletteFor(this));
}

void HistoryListView::requestThumbnailsOnScreen()
{
    m_thumbnails.update(*this, m_store, HistoryRowDelegate::sidePadding + 1, [this](int row) { return m_model->idAt(row); });
}

void HistoryListView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    // Delivered from the viewport, so the position is in its coordinates.
    fillContextMenu(menu, indexAt(event->pos()));
    menu.exec(event->globalPos());
}

void HistoryListView::keyPressEvent(QKeyEvent* event)
{
    const auto key = Qt::Key(event->key());
    QuickLookKeyContext context = QuickLookKeys::context(*event, QuickLookKeyContext::Window::Main);
    context.recording = m_recording;
    // The check box is a control of its own: Space checks it, the arrows leave it be.
    context.editing = m_onCheckBox;
    // On a check box, Up and Down are swallowed as well, so the arrows never move the focus off
    // it.
    if (m_onCheckBox && (key == Qt::Key_Space || key == Qt::Key_Up || key == Qt::Key_Down)) {
        const Clip* clip = m_model->clipAt(focusedRow());
        // Space toggles only when there are no modifiers and no auto-repeat, and only for a clip
        // the store finds compatible; the Shift state is handed to toggle as its second argument.
        if (key == Qt::Key_Space && !context.hasModifiers && !context.repeated && clip && m_store->isCompatible(*clip))
            m_store->toggle(Clip(*clip), event->modifiers().testFlag(Qt::ShiftModifier));
        return;
    }
    const Clip* focused = m_store ? m_store->focused() : nullptr;
    context.hasFocus = focused != nullptr;
    switch (QuickLookKeys::action(key, context)) {
    case QuickLookKeyAction::Open:
        emit viewerRequested(Clip(*focused));
        return;
    case QuickLookKeyAction::Swallow:
    case QuickLookKeyAction::Dismiss:
        return;
    case QuickLookKeyAction::Pass:
        break;
    }
    // Keys that do not move the focus get QListView's usual handling.
    if (!QuickLookKeys::movesFocus(key, context)) {
        QListView::keyPressEvent(event);
        return;
    }
    // Consumed at either end of the list too.
    moveFocus(key == Qt::Key_Down);
}

bool HistoryListView::focusNextPrevChild(bool next)
{
    // Tab goes from the focused row to its check box, Backtab back to the row.
    if (hasFocus() && next != m_onCheckBox && focusedRow() >= 0) {
        setOnCheckBox(next);
        return true;
    }
    setOnCheckBox(false);
    return QListView::focusNextPrevChild(next);
}

void HistoryListView::focusOutEvent(QFocusEvent* event)
{
    // Leaving the list also leaves the check box, so the keyboard comes back to the row next time.
    setOnCheckBox(false);
    QListView::focusOutEvent(event);
}

int HistoryListView::focusedRow() const
{
    const std::optional<QUuid> focus = m_store ? m_store->focus() : std::nullopt;
    return focus ? m_model->rowOf(*focus) : -1;
}

void HistoryListView::setOnCheckBox(bool on)
{
    if (m_onCheckBox == on)
        return;
    m_onCheckBox = on;
    viewport()->update();
    // Screen readers hear the row whose check box (its description) has the keyboard.
    const int row = focusedRow();
    // The accessibility event is built only while an accessibility client is active.
    if (on && row >= 0 && QAccessible::isActive()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(row);
        QAccessible::updateAccessibility(&focus);
    }
}

void HistoryListView::moveFocus(bool down)
{
    if (!m_store)
        return;
    m_model->catchUp();
    const int row = focusedRow();
    const auto target = QuickLookKeys::arrowTarget(m_model->rowCount(), row >= 0 ? std::optional(row) : std::nullopt, down);
    const Clip* clip = target ? m_model->clipAt(*target) : nullptr;
    if (!clip)
        return;
    // The focus moves by asking the store to preview the clip; the view's own current index is not
    // set.
    m_store->preview(*clip);
    // The keyboard keeps its place: the focused row comes into view.
    scrollTo(m_model->index(*target), QAbstractItemView::EnsureVisible);
}

void HistoryListView::fillContextMenu(QMenu& menu, const QModelIndex& index)
{
    const Clip* clip = index.isValid() ? m_model->clipAt(index.row()) : nullptr;
    if (clip) {
        // The actions capture the id, not the Clip pointer, and look the clip up again when
        // triggered, because the history may change while the menu is open.
        const QUuid id = clip->id;
        QAction* purge = menu.addAction(QStringLiteral("Purge"));
        setActionRole(purge, ActionRole::destructive);
        connect(purge, &QAction::triggered, this, [this, id] {
            if (m_store)
                m_store->purge(id);
        });
        QAction* exportClip = menu.addAction(QStringLiteral("Export…"));
        connect(exportClip, &QAction::triggered, this, [this, id] {
            if (const Clip* target = m_store ? m_store->clip(id) : nullptr)
                emit exportRequested(Clip(*target));
        });
        // The row's own commands, then the whole list's.
        menu.addSeparator();
    }
    // Purge all is always added, whether or not a row is under the pointer.
    connect(PurgeAllMenu::addTo(menu, m_store), &QAction::triggered, this, &HistoryListView::purgeAllRequested);
}

}  // namespace tz
