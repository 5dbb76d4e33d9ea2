/*
 * Paints each window button as a filled, antialiased circle in its role's colour, with no outline,
 * filling its fixed square.
 */
#include "WindowButton.h"

#include "ColorHex.h"

#include <QPainter>

namespace tz {

WindowButton::WindowButton(Role role, const QString& accessibleLabel, QWidget* parent)
    : QAbstractButton(parent)
    , m_role(role)
{
    setAccessibleName(accessibleLabel);
    setFixedSize(diameter, diameter);
    // A click on a button leaves keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

QColor WindowButton::colorFor(Role role)
{
    switch (role) {
    case Role::Red: return colorFromHex(u"ff6058");
    case Role::Yellow: return colorFromHex(u"febc2e");
    case Role::Green: break;
    }
    // Green ends here, as does any value outside the enum.
    return colorFromHex(u"28c840");
}

void WindowButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorFor(m_role));
    painter.drawEllipse(QRectF(rect()));
}

}  // namespace tz
