/*
 * Paints a rounded card in a dark or light scheme, taken from the window's appearance unless that
 * appearance is System.
 */
#include "ContentPlaceholder.h"

#include "ClipWindow.h"

#include <QPainter>
#include <QPainterPath>

namespace tz {

ContentPlaceholder::ContentPlaceholder(QWidget* parent) : QWidget(parent) {}

void ContentPlaceholder::paintEvent(QPaintEvent*)
{
    const auto* window = qobject_cast<const ClipWindow*>(this->window());
    // Under System, a window colour with lightness below 128 counts as dark.
    bool dark = palette().color(QPalette::Window).lightness() < 128;
    if (window && window->appearance() != ClipWindow::Appearance::System)
        dark = window->appearance() == ClipWindow::Appearance::Dark;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset keeps the one-pixel stroke crisp and inside the widget.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 22, 22);
    painter.fillPath(card, dark ? QColor(0x1f, 0x1b, 0x26) : QColor(0xf7, 0xf5, 0xfb));
    painter.strokePath(card, QPen(dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 30), 1));
}

}  // namespace tz
