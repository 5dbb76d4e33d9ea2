/*
 * Implements a clickable well: a picture painted by a supplied function, an optional selection
 * ring and a centred label below. The picture sits inside margin() on every side, so a ring drawn
 * outside it still has room within the widget. ringStroke chooses between a given ring colour
 * drawn inside the picture's edge and a fixed blue ring drawn outside it, and paintEvent paints
 * the picture, that ring when selected, then the label. Selection only changes the ring, the
 * label's weight and colour, and the accessible description; the selected state is kept for the
 * owner to set.
 */
#include "SettingsWell.h"

#include "interface/ColorHex.h"
#include "interface/ContinuousCorners.h"
#include "interface/InterfaceFont.h"
#include "interface/Surface.h"

#include <QPainter>

#include <cmath>

namespace tz {
namespace {

// Corner radius of the ring's outline, whichever ring case is used.
constexpr qreal ringRadius = 9;

}  // namespace

// The picture and ring functions are moved in; an empty picture leaves the area blank and an empty
// ring selects the fixed blue ring.
SettingsWell::SettingsWell(const QString& label, qreal pictureHeight, Picture picture, Ring ring, QWidget* parent)
    : QAbstractButton(parent)
    , m_pictureHeight(pictureHeight)
    , m_picture(std::move(picture))
    , m_ring(std::move(ring))
{
    setText(label);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void SettingsWell::setSelected(bool selected)
{
    // An unchanged state returns at once, without touching the description or repainting.
    if (m_selected == selected)
        return;
    m_selected = selected;
    // Screen readers hear the selected state through the description.
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    update();
}

// The selected label is Medium, the others Normal, so the label's width changes with selection.
QFont SettingsWell::labelFont() const { return InterfaceFont::font(11, m_selected ? QFont::Medium : QFont::Normal); }

QRectF SettingsWell::pictureRect() const
{
    // The picture keeps margin() on the left, top and right; the width is clamped at 0 when the
    // widget is narrower than both margins.
    return QRectF(margin(), margin(), std::max(0, width() - 2 * margin()), m_pictureHeight);
}

// The given ring is 2 wide on a rect inset by 1, so its line covers the outer 2 of the picture.
// The fixed ring is 3 wide on a rect 3 outside, covering from 1.5 to 4.5 outside the picture.
SettingsWell::RingStroke SettingsWell::ringStroke(const Palette& palette) const
{
    const QRectF picture = pictureRect();
    if (m_ring) {
        // A given colour lies on the picture's edge, inside it: the well leaves
        // no room outside the picture for it.
        return {m_selected ? m_ring(palette) : QColor(Qt::transparent), 2, picture.adjusted(1, 1, -1, -1)};
    }
    // The fixed blue ring sits 3 outside the picture; its 3-wide line is
    // centred on that outline.
    return {m_selected ? colorFromHex(u"087dff") : QColor(Qt::transparent), 3, picture.adjusted(-3, -3, 3, 3)};
}

QSize SettingsWell::sizeHint() const
{
    // Measured with the Medium font, the wider of the two label weights, so the hint fits the
    // label when selected too.
    const QFontMetricsF metrics(InterfaceFont::font(11, QFont::Medium));
    // Height is the top margin, the picture, the label spacing and one line of text, rounded up.
    const int height = int(std::ceil(margin() + m_pictureHeight + labelSpacing + metrics.height()));
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()))) + 2 * margin(), height);
}

// The minimum keeps the full height but only the two margins across, since the label elides in a
// narrower well.
QSize SettingsWell::minimumSizeHint() const { return QSize(2 * margin(), sizeHint().height()); }

void SettingsWell::paintEvent(QPaintEvent*)
{
    const Palette palette = Surface::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF picture = pictureRect();
    if (m_picture) {
        // The picture function runs between save and restore, so the pen, brush or clip it sets do
        // not reach the ring or label.
        painter.save();
        m_picture(painter, picture, palette);
        painter.restore();
    }
    const RingStroke ring = ringStroke(palette);
    if (m_selected) {
        // A flat cap and miter join with limit 10 keep the ring's corners sharp where the path
        // meets itself.
        QPen pen(ring.color, ring.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(continuousPath(ring.rect, ringRadius));
    }
    const QFont font = labelFont();
    painter.setFont(font);
    painter.setPen(m_selected ? palette.primaryText() : palette.secondaryText());
    // The label spans the full width, spacing below the picture's bottom, one line of the current
    // font high.
    const QRectF labelRect(0, picture.bottom() + labelSpacing, width(),
                           QFontMetricsF(font).height());
    // The text is elided at the right to the widget's width, so a narrow well shows a shortened
    // label on a single line.
    painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(text(), Qt::ElideRight, width()));
}

}  // namespace tz
