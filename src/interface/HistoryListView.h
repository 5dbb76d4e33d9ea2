#pragma once

#include <QListView>
#include <QPointer>
#include <QSet>
#include <QUuid>

namespace tz {

class HistoryModel;
class HistoryRowDelegate;
class OverlayScrollBar;
class Store;

// The main window's history list: painted rows over a snapshot model, the
// empty-list text, the list's context menus and a thin overlay indicator. A row
// that comes into view asks the store for its clip's thumbnail.
class HistoryListView : public QListView {
    Q_OBJECT
public:
    static constexpr int bottomPadding = 8;
    static constexpr int emptyTextPadding = 40;

    HistoryListView(Store* store, QWidget* parent = nullptr);

    HistoryModel* historyModel() const { return m_model; }
    HistoryRowDelegate* rowDelegate() const { return m_delegate; }
    OverlayScrollBar* indicator() const { return m_indicator; }

    // "No clips yet" or "No matching clips" while nothing is shown; empty otherwise.
    QString emptyText() const;
    // Puts the row of `id` at the top (or bottom) of the list at once; nothing
    // when the row is not shown.
    void scrollToClip(const QUuid& id, bool toTop);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void updateGeometries() override;

private:
    void requestThumbnailsOnScreen();
    void fillContextMenu(QMenu& menu, const QModelIndex& index);

    QPointer<Store> m_store;
    HistoryModel* m_model;
    HistoryRowDelegate* m_delegate;
    OverlayScrollBar* m_indicator;
    QSet<QUuid> m_onScreen;
};

}  // namespace tz
