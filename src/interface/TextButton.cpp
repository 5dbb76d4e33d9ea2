/*
 * A button drawn as its text alone. It is sized to the text's advance and line height, coloured by
 * its role over the card's palette, and dimmed while pressed.
 */
#include "TextButton.h"

#include "Surface.h"

#include <QPainter>

#include <cmath>

namespace tz {

TextButton::TextButton(const QString& text, const QFont& font, ColorRole color, QWidget* parent)
    : QAbstractButton(parent)
    , m_color(std::move(color))
{
    setText(text);
    setAccessibleName(text);
    setFont(font);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TextButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Metrics are fractional and are rounded up, so an advance of 41.3 reserves 42 pixels and the
    // text is not clipped.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()))), int(std::ceil(metrics.height())));
}

void TextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor color = m_color(Surface::paletteFor(this));
    // While pressed, the alpha is scaled by 0.6, so an opaque colour paints at 60%.
    if (isDown())
        color.setAlphaF(color.alphaF() * 0.6f);
    painter.setPen(color);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

}  // namespace tz
