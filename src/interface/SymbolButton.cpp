/*
 * A fixed-size button that paints one symbol through Symbols::paint. Its colour comes from the
 * colour role applied to the surrounding card's palette.
 */
#include "SymbolButton.h"

#include "Surface.h"
#include "Symbols.h"

#include <QPainter>

namespace tz {

SymbolButton::SymbolButton(const QString& symbol, qreal pointSize, QSize frame, ColorRole color, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_pointSize(pointSize)
    , m_frame(frame)
    , m_color(std::move(color))
{
    setFixedSize(frame);
    setFocusPolicy(Qt::NoFocus);
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The palette is read on every paint, so a change of theme only needs a repaint to show here.
    Symbols::paint(painter, m_symbol, QRectF(rect()), m_color(Surface::paletteFor(this)), m_pointSize);
}

}  // namespace tz
