#pragma once

#include "ClipThumb.h"
#include "RowGeometry.h"
#include "core/Clip.h"

#include <QFont>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

namespace tz {

class Store;
struct Palette;

// Draws one history row and answers its clicks: the check box puts the clip
// into the stack (a Shift-click checks the range from the anchor), the rest of
// the row focuses the clip. Rows are painted, not widgets, so the list stays
// light at any length; all state is read from the store at paint time.
class HistoryRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowSpacing = 3;
    static constexpr int sidePadding = 8;
    static constexpr qreal incompatibleOpacity = 0.35;
    static constexpr qreal uncheckedOpacity = 0.6;

    explicit HistoryRowDelegate(Store* store, QObject* parent = nullptr);

    // Called first when a row is clicked (the main window drops its search focus).
    void setOnFocus(std::function<void()> onFocus) { m_onFocus = std::move(onFocus); }
    // The clock of the relative dates; the wall clock by default.
    void setClock(std::function<ReferenceTime()> now) { m_now = std::move(now); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The row's parts inside the item rectangle of `index`.
    RowGeometry geometry(const QRect& itemRect, const Clip& clip) const;
    QString dateText(const Clip& clip) const;

    static QString checkBoxLabel(const QString& title, bool checked);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    enum class Part { None, CheckBox, Button };
    Part partAt(const QRect& itemRect, const Clip& clip, QPointF point) const;
    void activate(Part part, const Clip& clip, Qt::KeyboardModifiers modifiers);
    void paintCheckBox(QPainter& painter, const QRectF& box, bool checked, const Palette& palette) const;
    void paintTexts(QPainter& painter, const RowGeometry& g, const Clip& clip, const Palette& palette) const;

    QPointer<Store> m_store;
    std::function<void()> m_onFocus;
    std::function<ReferenceTime()> m_now = referenceNow;
    mutable ClipThumb m_thumb;
    // Every row paints with these: made once rather than per row.
    const QFont m_titleFont;
    const QFont m_metadataFont;
    const QFont m_dateFont;
    const qreal m_titleHeight;
    const qreal m_metadataHeight;
    QPersistentModelIndex m_pressedIndex;
    Part m_pressedPart = Part::None;
};

}  // namespace tz
