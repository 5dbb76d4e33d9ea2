/*
 * Draws a fixed-size pop-up button that shows the title of its current value and, when clicked,
 * opens a QMenu under itself with one checkable action per choice. The chosen action's data goes
 * through setValue, which keeps the accessible name and screen readers in step, and then out
 * through picked. The title is looked up from the choices by value each time it is needed, so the
 * painted text, the menu's check mark and the accessible value all follow the same m_value.
 */
#include "PopUpButton.h"

#include "ContinuousCorners.h"
#include "InterfaceFont.h"
#include "PopUpButtonAccessible.h"
#include "Surface.h"

#include <QAccessible>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace tz {

PopUpButton::PopUpButton(std::vector<Choice> choices, int width, QWidget* parent)
    : QAbstractButton(parent)
    , m_choices(std::move(choices))
    , m_width(width)
{
    // Called from the constructor so the combo-box interface is in place before any button is
    // queried by accessibility.
    PopUpButtonAccessible::install();
    setFont(InterfaceFont::font(11));
    // The width is the one given and the height is the 11-point font's height plus 6, so a longer
    // title is elided when painted rather than growing the button.
    setFixedSize(sizeHint());
    // With no choices the value stays an invalid QVariant, and the title is then its empty text.
    if (!m_choices.empty())
        m_value = m_choices.front().second;
    connect(this, &QAbstractButton::clicked, this, &PopUpButton::openMenu);
}

QVariant PopUpButton::value() const { return m_value; }

void PopUpButton::setValue(const QVariant& value)
{
    // Setting the current value again does nothing: no repaint and no accessibility event.
    if (m_value == value)
        return;
    // A name the owner gave (the row's title) stays; otherwise the name is the
    // choice shown.
    const bool namedByChoice = accessibleName().isEmpty() || accessibleName() == currentTitle();
    m_value = value;
    if (namedByChoice)
        setAccessibleName(currentTitle());
    update();
    // Screen readers hear the new title as the control's value.
    QAccessibleValueChangeEvent changed(this, currentTitle());
    QAccessible::updateAccessibility(&changed);
}

QString PopUpButton::currentTitle() const
{
    // Linear search by value; if two choices share a value, the first one's title wins.
    for (const Choice& choice : m_choices)
        if (choice.second == m_value)
            return choice.first;
    // A value outside the choices shows as its own text; for example, an int 3 that no choice
    // holds shows "3".
    return m_value.toString();
}

QSize PopUpButton::sizeHint() const { return QSize(m_width, fontMetrics().height() + 6); }

void PopUpButton::openMenu()
{
    QMenu menu(this);
    for (const Choice& choice : m_choices) {
        QAction* action = menu.addAction(choice.first);
        action->setCheckable(true);
        action->setChecked(choice.second == m_value);
        action->setData(choice.second);
    }
    // exec runs a nested event loop until the menu closes; the menu opens at the button's
    // bottom-left corner, mapped to global coordinates.
    QAction* chosen = menu.exec(mapToGlobal(QPoint(0, height())));
    // Dismissing the menu without picking returns null and changes nothing.
    if (!chosen)
        return;
    setValue(chosen->data());
    // Emitted even when the user picks the current choice, although setValue returned early in
    // that case.
    emit picked(chosen->data());
}

void PopUpButton::paintEvent(QPaintEvent*)
{
    const Palette palette = Surface::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel stroke on whole pixels inside the widget instead of
    // clipping it at the edge.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = continuousPath(frame, 5);
    painter.fillPath(shape, palette.soft());
    painter.strokePath(shape, QPen(palette.line(), 1));
    const qreal chevron = 4;
    // The text starts 7 in from the left and stops before the chevrons, which keep 7 + 2·4 + 4 =
    // 19 points on the right.
    const QRectF text = frame.adjusted(7, 0, -(7 + 2 * chevron + 4), 0);
    painter.setPen(palette.primaryText());
    painter.setFont(font());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(currentTitle(), Qt::ElideRight, int(text.width())));
    // Up and down chevrons, as pop-up buttons show them.
    const QPointF centre(frame.right() - 7 - chevron, frame.center().y());
    // Each caret's arms reach chevron / 1.4 (about 2.9) sideways and vertically from a point 1.5
    // above or below the centre, so the two carets stand 3 points apart.
    QPainterPath arrows;
    arrows.moveTo(centre + QPointF(-chevron / 1.4, -1.5));
    arrows.lineTo(centre + QPointF(0, -1.5 - chevron / 1.4));
    arrows.lineTo(centre + QPointF(chevron / 1.4, -1.5));
    arrows.moveTo(centre + QPointF(-chevron / 1.4, 1.5));
    arrows.lineTo(centre + QPointF(0, 1.5 + chevron / 1.4));
    arrows.lineTo(centre + QPointF(chevron / 1.4, 1.5));
    painter.strokePath(arrows, QPen(palette.secondaryText(), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

}  // namespace tz
