#pragma once

#include <QListView>
#include <QPersistentModelIndex>

namespace tz {

// A list of rows of one height (the first row's size hint), each as wide as the
// viewport, whose places follow from their numbers. QListView lays every row out
// again after each insertion or removal, which at a million rows holds the GUI
// thread for tens of milliseconds; here a change of the rows costs what changed.
// Painting, hit testing and scrolling are its own; delegate events and the
// accessible list stay QListView's. Rows added or removed above the view move the
// view with them, so that the rows the user looks at stay where they are.
class UniformListView : public QListView {
    Q_OBJECT
public:
    explicit UniformListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;

    // The height of every row; 0 while there are none.
    int rowHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    int rows() const;
    int rowWidth() const;
    void setHover(const QModelIndex& index);
    // Moves the view by `shift` pixels once the rows changed.
    void follow(int shift);

    QPersistentModelIndex m_hover;
    // How far the view moves once the rows being removed are gone.
    int m_removalShift = 0;
};

}  // namespace tz
