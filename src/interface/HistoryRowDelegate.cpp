/*
 * Paints each history row from the clip that the HistoryModel holds at that row, and turns left
 * clicks on the row into store actions. paint and partAt both lay the row out through geometry, so
 * a click is tested against the same rectangles that were drawn. The date column's width depends
 * on the clip's relative date text, so the layout is worked out again on every call. editorEvent
 * remembers the index and part under a press, and only a release over that same index and part
 * reaches activate, which toggles the clip in the stack or previews it. Selection, focus and
 * compatibility are read from the store on each paint.
 */
#include "HistoryRowDelegate.h"

#include "ContinuousCorners.h"
#include "HistoryModel.h"
#include "InterfaceFont.h"
#include "RelativeDate.h"
#include "Surface.h"
#include "Symbols.h"
#include "core/Store.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace tz {
namespace {

// Sizes go to InterfaceFont as logical pixels; the constructor builds each font once.
QFont titleFont() { return InterfaceFont::font(13, QFont::Medium); }
QFont metadataFont() { return InterfaceFont::font(11); }
QFont dateFont() { return InterfaceFont::font(10); }

// One line of text: line breaks and tabs would otherwise wrap or widen it.
QString singleLine(QString text)
{
    // The text is taken by value, so the caller's string is untouched; for example "a\nb\tc"
    // becomes "a b c".
    for (QChar& c : text)
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    return text;
}

void drawLine(QPainter& painter, const QRectF& rect, const QFont& font, const QString& text, Qt::Alignment align)
{
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    // Flattened before eliding, so the width measured is the width drawn.
    const QString elided = metrics.elidedText(singleLine(text), Qt::ElideRight, rect.width());
    // The natural direction of right-to-left text must not push it out of its column.
    painter.save();
    // Intersected with any clip already set; save and restore keep this clip from reaching the
    // next line drawn.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawText(rect, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, elided);
    painter.restore();
}

}  // namespace

// m_titleHeight and m_metadataHeight are computed from the fonts initialised just before them, so
// the fonts must stay declared ahead of the heights in the class.
HistoryRowDelegate::HistoryRowDelegate(Store* store, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_store(store)
    , m_titleFont(titleFont())
    , m_metadataFont(metadataFont())
    , m_dateFont(dateFont())
    , m_titleHeight(QFontMetricsF(m_titleFont).height())
    , m_metadataHeight(QFontMetricsF(m_metadataFont).height())
{
}

// For example ("Notes", false) gives "Add Notes to stack" and ("Notes", true) gives "Remove Notes
// from stack"; HistoryModel hands this out as the row's accessible description.
QString HistoryRowDelegate::checkBoxLabel(const QString& title, bool checked)
{
    return (checked ? QStringLiteral("Remove ") : QStringLiteral("Add ")) + title
        + (checked ? QStringLiteral(" from") : QStringLiteral(" to")) + QStringLiteral(" stack");
}

// m_now is the wall clock unless setClock replaced it, so a test can fix the dates shown.
QString HistoryRowDelegate::dateText(const Clip& clip) const { return RelativeDate::text(clip.date, m_now()); }

// The row is inset by sidePadding on each side: a 400 wide item gives a 384 wide row starting 8
// in. The date width is rounded up so the date column never cuts its text.
RowGeometry HistoryRowDelegate::geometry(const QRect& itemRect, const Clip& clip) const
{
    const QRectF row(itemRect.left() + sidePadding, itemRect.top(), itemRect.width() - 2 * sidePadding,
                     RowGeometry::minimumHeight);
    const qreal dateWidth = std::ceil(RelativeDate::columnWidth(dateText(clip), QFontMetricsF(m_dateFont)));
    return RowGeometry::make(row, dateWidth, m_titleHeight, m_metadataHeight);
}

QSize HistoryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The index is ignored: every row is the same height, the row's minimum height plus 3 of
    // spacing.
    return QSize(option.rect.width(), int(RowGeometry::minimumHeight) + rowSpacing);
}

void HistoryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const HistoryModel*>(index.model());
    const Clip* clip = model ? model->clipAt(index.row()) : nullptr;
    // Nothing is painted for a model other than HistoryModel or for a row whose clip the store no
    // longer has.
    if (!clip || !m_store)
        return;
    const Palette palette = Surface::paletteFor(option.widget);
    const RowGeometry g = geometry(option.rect, *clip);
    const bool checked = m_store->selection().contains(clip->id);
    const bool focused = m_store->focus() == clip->id;
    // Under a sheet the list is disabled: the row the pointer was over keeps no hover fill.
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver) && option.state.testFlag(QStyle::State_Enabled);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A checked clip is always compatible.
    painter->setOpacity(checked || m_store->isCompatible(*clip) ? 1.0 : incompatibleOpacity);
    if (checked || focused || hovered)
        painter->fillPath(continuousPath(g.background, RowGeometry::cornerRadius),
                          checked || focused ? palette.selected() : palette.soft());
    paintCheckBox(*painter, g.checkBox, checked, palette);
    m_thumb.paint(*painter, g.thumb, *m_store, *clip, palette);
    paintTexts(*painter, g, *clip, palette);
    painter->restore();
}

void HistoryRowDelegate::paintCheckBox(QPainter& painter, const QRectF& box, bool checked, const Palette& palette) const
{
    // Checked boxes take the accent colour; unchecked ones the secondary text colour at 0.6 alpha.
    QColor color = checked ? palette.accent() : palette.secondaryText();
    if (!checked)
        color.setAlphaF(float(uncheckedOpacity));
    Symbols::paint(painter, checked ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"), box, color,
                   16);
}

void HistoryRowDelegate::paintTexts(QPainter& painter, const RowGeometry& g, const Clip& clip,
                                    const Palette& palette) const
{
    painter.setPen(palette.primaryText());
    drawLine(painter, g.title, m_titleFont, clip.title(), Qt::AlignLeft);
    painter.setPen(palette.secondaryText());
    drawLine(painter, g.metadata, m_metadataFont, clip.rowMetadata(), Qt::AlignLeft);
    drawLine(painter, g.date, m_dateFont, dateText(clip), Qt::AlignRight);
}

HistoryRowDelegate::Part HistoryRowDelegate::partAt(const QRect& itemRect, const Clip& clip, QPointF point) const
{
    const RowGeometry g = geometry(itemRect, clip);
    // The check box is tested first, so it wins where it overlaps the button.
    if (g.checkBox.contains(point))
        return Part::CheckBox;
    if (g.button.contains(point))
        return Part::Button;
    return Part::None;
}

bool HistoryRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    // A double click counts as a press, so the second click of a double click still pairs with its
    // release.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (!press && event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto* mouse = static_cast<QMouseEvent*>(event);
    const auto* history = qobject_cast<const HistoryModel*>(model);
    const Clip* clip = history ? history->clipAt(index.row()) : nullptr;
    if (mouse->button() != Qt::LeftButton || !clip)
        return false;
    const Part part = partAt(option.rect, *clip, mouse->position());
    if (press) {
        m_pressedIndex = index;
        m_pressedPart = part;
        // The press is consumed only over a part; elsewhere the view handles it as usual.
        return part != Part::None;
    }
    // Like a button: it acts when released over the part that was pressed.
    const bool same = m_pressedIndex == index && m_pressedPart == part;
    // The pressed state is cleared on every left release, matched or not.
    m_pressedIndex = QPersistentModelIndex();
    m_pressedPart = Part::None;
    if (!same || part == Part::None)
        return false;
    // activate gets its own copy of the clip instead of the pointer into the store's clips.
    activate(part, Clip(*clip), mouse->modifiers());
    return true;
}

void HistoryRowDelegate::activate(Part part, const Clip& clip, Qt::KeyboardModifiers modifiers)
{
    if (!m_store)
        return;
    // A Shift-click passes true to toggle; a click on the button part runs the focus callback
    // first, then previews the clip.
    if (part == Part::CheckBox) {
        // A box is disabled while its clip cannot join the stack.
        if (m_store->isCompatible(clip))
            m_store->toggle(clip, modifiers.testFlag(Qt::ShiftModifier));
        return;
    }
    if (m_onFocus)
        m_onFocus();
    m_store->preview(clip);
}

}  // namespace tz
