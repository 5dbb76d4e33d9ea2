#pragma once

#include "ClipThumb.h"
#include "OnScreenThumbnails.h"
#include "StackDrop.h"

#include <QListView>
#include <QPointer>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

class QMenu;

namespace tz {

class StackAutoScrollView;
class StackDragSession;
class StackDragSource;
class Store;

// The stack shelf's list: one painted row per stacked clip, numbered, with its
// thumbnail, title and remove button, and a line under each row that turns
// into the accent while a dragged row would drop there. Rows are dragged to
// reorder them, and their context menu moves them up or down.
class StackListView : public QListView {
    Q_OBJECT
public:
    static constexpr int sidePadding = 12;
    static constexpr int rowHeight = 50;
    static constexpr int lineHeight = 1;
    static constexpr int removeWidth = 20;

    StackListView(Store* store, std::unique_ptr<StackDragSession> session, QWidget* parent = nullptr);
    ~StackListView() override;

    const StackDragState& dragState() const { return m_state; }
    StackAutoScrollView* probe() const { return m_probe; }
    int rowCount() const { return int(m_ids.size()); }
    QUuid idAt(int row) const { return m_ids.at(size_t(row)); }
    std::optional<int> rowOf(const QUuid& id) const;
    QString titleAt(int row) const;

    // The parts of row `row` in viewport coordinates.
    QRect rowRect(int row) const;
    QRect removeRect(int row) const;
    // The row whose 50-point rectangle holds `point`; none on a line or in the side padding.
    std::optional<int> rowAt(QPoint point) const;
    // The row under a drop or drag move; none clears the insertion line and ignores the event.
    std::optional<int> dropRow(QDropEvent* event);

    // The row's menu: "Move up" and "Move down".
    void fillContextMenu(QMenu& menu, int row);
    // Move the row one place; at either end the order stays as it is.
    void moveUp(int row);
    void moveDown(int row);
    // The remove button's label for screen readers.
    static QString removeLabel(const QString& title) { return QStringLiteral("Remove ") + title; }
    // Takes every occurrence of the row's clip out of the stack.
    void removeRow(int row);

signals:
    // A row was taken out of the stack: the shelves are laid out again.
    void shelvesUpdateRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Model;
    class RowDelegate;
    friend class RowDelegate;

    void refresh();
    void setInsertion(std::optional<int> insertion);
    void shelves();

    QPointer<Store> m_store;
    Model* m_model;
    std::vector<QUuid> m_ids;
    StackDragState m_state;
    std::unique_ptr<StackDragSource> m_source;
    StackAutoScrollView* m_probe;
    OnScreenThumbnails m_thumbnails;
    std::optional<QUuid> m_pressedRemove;
};

}  // namespace tz
