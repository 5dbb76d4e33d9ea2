#pragma once

#include "core/Clip.h"
#include "OnScreenThumbnails.h"
#include "UniformListView.h"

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
// that comes into view asks the store for its clip's thumbnail. Up and Down
// move the focus through the rows; Space asks for the viewer on the focused
// clip. Tab goes from the focused row to its check box, where Space checks it.
// Export, purge-all and the viewer go out as requests for the shell to answer.
class HistoryListView : public UniformListView {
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
    // Puts the row of the history's newest clip at the top (or bottom) of the list
    // at once; nothing when the row is not shown.
    void scrollToNewest(bool toTop);
    // The context menu of the row at `index`, or of the list when it is invalid.
    void fillContextMenu(QMenu& menu, const QModelIndex& index);
    // While a shortcut is being recorded the list's keys pass on.
    void setRecording(bool recording) { m_recording = recording; }
    // True while the keyboard is on the focused row's check box.
    bool isOnCheckBox() const { return m_onCheckBox; }

signals:
    // The row menu's "Export…" on this clip.
    void exportRequested(const tz::Clip& clip);
    // "Purge all" from a menu of the list; the answer confirms before erasing.
    void purgeAllRequested();
    // Space on the focused clip.
    void viewerRequested(const tz::Clip& clip);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusOutEvent(QFocusEvent* event) override;
    void updateGeometries() override;

private:
    void requestThumbnailsOnScreen();
    void moveFocus(bool down);
    // The focused clip's row; -1 when no shown row is focused.
    int focusedRow() const;
    void setOnCheckBox(bool on);
    void paintCheckBoxRing();

    QPointer<Store> m_store;
    HistoryModel* m_model;
    HistoryRowDelegate* m_delegate;
    OverlayScrollBar* m_indicator;
    OnScreenThumbnails m_thumbnails;
    bool m_recording = false;
    bool m_onCheckBox = false;
};

}  // namespace tz
