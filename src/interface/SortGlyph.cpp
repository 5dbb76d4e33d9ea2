/*
 * Paints the history-order button: an arrow symbol with three rounded bars beside it, both in the
 * palette's secondary text colour. The static helpers map the order to the arrow's symbol name,
 * the bar widths and the tooltip, so the constructor, setNewest and paintEvent agree. setNewest
 * stores the order, refreshes the tooltip and repaints.
 */
#include "SortGlyph.h"

#include "Surface.h"
#include "Symbols.h"

#include <QPainter>

namespace tz {
namespace {

constexpr qreal arrowSize = 11;
constexpr qreal rowSpacing = 1;
constexpr qreal barHeight = 1.3;
constexpr qreal barSpacing = 3;

}  // namespace

SortGlyph::SortGlyph(bool newest, QWidget* parent)
    : QAbstractButton(parent)
    , m_newest(newest)
{
    setFixedSize(frame);
    // It never takes keyboard focus, so it is pressed with the pointer only.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Reverse history order"));
    setToolTip(toolTipFor(newest));
}

void SortGlyph::setNewest(bool newest)
{
    m_newest = newest;
    setToolTip(toolTipFor(newest));
    update();
}

QString SortGlyph::arrowSymbol(bool newest)
{
    return newest ? QStringLiteral("arrow.down") : QStringLiteral("arrow.up");
}

std::array<qreal, 3> SortGlyph::barWidths(bool newest)
{
    return newest ? std::array<qreal, 3>{10, 7, 4} : std::array<qreal, 3>{4, 7, 10};
}

QString SortGlyph::toolTipFor(bool newest)
{
    return newest ? QStringLiteral("Newest first; reverse order") : QStringLiteral("Oldest first; reverse order");
}

void SortGlyph::paintEvent(QPaintEvent*)
{
    const QColor color = Surface::paletteFor(this).secondaryText();
    const std::array<qreal, 3> widths = barWidths(m_newest);
    // The widest bar sets the group's width. The arrow, gap and bars span 22 points, so in the
    // 25-point frame the group starts at 1.5.
    const qreal barsWidth = 10;
    const qreal left = (width() - (arrowSize + rowSpacing + barsWidth)) / 2;
    const qreal middle = height() / 2.0;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter, arrowSymbol(m_newest), QRectF(left, middle - arrowSize / 2, arrowSize, arrowSize), color,
                   arrowSize);
    const qreal barsLeft = left + arrowSize + rowSpacing;
    // Three 1.3-point bars and two 3-point gaps make 9.9 points, centred on the middle: in a
    // 30-point frame the first bar's top is at 10.05.
    qreal top = middle - (3 * barHeight + 2 * barSpacing) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const qreal w : widths) {
        painter.drawRoundedRect(QRectF(barsLeft, top, w, barHeight), barHeight / 2, barHeight / 2);
        top += barHeight + barSpacing;
    }
}

}  // namespace tz
