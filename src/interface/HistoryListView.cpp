#include "HistoryListView.h"

#include "ActionRole.h"
#include "HistoryModel.h"
#include "HistoryRowDelegate.h"
#include "ListSetup.h"
#include "OverlayScrollBar.h"
#include "PurgeAllMenu.h"
#include "QuickLookKeys.h"
#include "Surface.h"
#include "core/Store.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

namespace tz {

HistoryListView::HistoryListView(Store* store, QWidget* parent)
    : QListView(parent)
    , m_store(store)
    , m_model(new HistoryModel(store, this))
    , m_delegate(new HistoryRowDelegate(store, this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setUpDelegateDrawnList(*this);
    viewport()->setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    m_indicator = new OverlayScrollBar(verticalScrollBar(), this);
}

QString HistoryListView::emptyText() const
{
    if (m_model->rowCount() > 0)
        return {};
    return m_store && !m_store->query().isEmpty() ? QStringLiteral("No matching clips")
                                                  : QStringLiteral("No clips yet");
}

void HistoryListView::scrollToClip(const QUuid& id, bool toTop)
{
    const int row = m_model->rowOf(id);
    if (row < 0)
        return;
    scrollTo(m_model->index(row), toTop ? QAbstractItemView::PositionAtTop : QAbstractItemView::PositionAtBottom);
}

void HistoryListView::updateGeometries()
{
    QListView::updateGeometries();
    // The last row's spacing is part of its item; the rest of the bottom padding is added here.
    const int content = m_model->rowCount() * sizeHintForRow(0);
    const int extra = bottomPadding - HistoryRowDelegate::rowSpacing;
    if (m_model->rowCount() > 0)
        verticalScrollBar()->setRange(0, std::max(0, content + extra - viewport()->height()));
}

void HistoryListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    const QString empty = emptyText();
    if (!empty.isEmpty()) {
        QPainter painter(viewport());
        painter.setPen(Surface::paletteFor(this).secondaryText());
        painter.setFont(font());
        const QRect area
            = viewport()->rect().adjusted(HistoryRowDelegate::sidePadding, 0, -HistoryRowDelegate::sidePadding, 0);
        const int textHeight = fontMetrics().height();
        painter.drawText(QRect(area.left(), emptyTextPadding, area.width(), textHeight),
                         Qt::AlignHCenter | Qt::AlignVCenter, empty);
    }
    requestThumbnailsOnScreen();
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
    if (!QuickLookKeys::movesFocus(key, context)) {
        QListView::keyPressEvent(event);
        return;
    }
    // Consumed at either end of the list too.
    moveFocus(key == Qt::Key_Down);
}

void HistoryListView::moveFocus(bool down)
{
    if (!m_store)
        return;
    m_model->catchUp();
    const std::optional<QUuid> focus = m_store->focus();
    const int row = focus ? m_model->rowOf(*focus) : -1;
    const auto target = QuickLookKeys::arrowTarget(m_model->rowCount(), row >= 0 ? std::optional(row) : std::nullopt, down);
    const Clip* clip = target ? m_model->clipAt(*target) : nullptr;
    if (!clip)
        return;
    m_store->preview(*clip);
}

void HistoryListView::fillContextMenu(QMenu& menu, const QModelIndex& index)
{
    const Clip* clip = index.isValid() ? m_model->clipAt(index.row()) : nullptr;
    if (clip) {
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
    connect(PurgeAllMenu::addTo(menu, m_store), &QAction::triggered, this, &HistoryListView::purgeAllRequested);
}

}  // namespace tz
