/*
 * Paints a QPushButton entirely by hand, in the colours of the palette that Surface gives for the
 * widget. The constructor sets the font and a minimum height of the body plus the ring margin on
 * both sides; sizeHint adds 14 points of padding beside the text. paintEvent draws the body inset
 * by ringMargin, then its outline, a focus ring inside the margin, and the label.
 */
#include "CardButton.h"

#include "InterfaceFont.h"
#include "PopupTheme.h"
#include "Surface.h"

#include <QPainter>

namespace tz {
namespace {

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

}  // namespace

CardButton::CardButton(const QString& text, bool destructive, QWidget* parent, int bodyHeight)
    : QPushButton(text, parent)
    , m_destructive(destructive)
    , m_bodyHeight(bodyHeight)
{
    setFont(InterfaceFont::font(13, QFont::Medium));
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // Example: the standard body of 28 gives a minimum height of 28 + 6 = 34.
    setMinimumHeight(m_bodyHeight + 2 * ringMargin);
}

QSize CardButton::sizeHint() const
{
    const int text = fontMetrics().horizontalAdvance(this->text());
    // Example: text 60 wide gives a width of 60 + 2 × 17 = 94.
    return {text + 2 * (14 + ringMargin), m_bodyHeight + 2 * ringMargin};
}

void CardButton::paintEvent(QPaintEvent*)
{
    const Palette palette = Surface::paletteFor(this);
    const QRectF body = QRectF(rect()).adjusted(ringMargin, ringMargin, -ringMargin, -ringMargin);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1 : 0.45);
    // The default button starts from the accent and the others from soft; pressing darkens the
    // fill more than hovering does (factors 112 and 104).
    QColor fill = isDefault() ? palette.accent() : palette.soft();
    if (isDown())
        fill = fill.darker(112);
    else if (underMouse())
        fill = fill.darker(104);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(body, 7, 7);
    if (!isDefault()) {
        painter.setPen(QPen(withAlpha(palette.line(), 0.9), 1));
        painter.setBrush(Qt::NoBrush);
        // The half-point inset centres the 1-point line on the body's edge pixels.
        painter.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 6.5, 6.5);
    }
    if (hasFocus()) {
        painter.setPen(QPen(withAlpha(palette.accent(), 0.6), 2.5));
        painter.setBrush(Qt::NoBrush);
        // The 2.5-point ring is centred 1.5 points outside the body, so its outer edge reaches
        // 2.75 points out, just inside ringMargin.
        painter.drawRoundedRect(body.adjusted(-1.5, -1.5, 1.5, 1.5), 8.5, 8.5);
    }
    QColor text = palette.primaryText();
    // White on the accent is checked before the destructive colour, so a default destructive
    // button shows white text.
    if (isDefault())
        text = Qt::white;
    else if (m_destructive)
        text = PopupTheme::destructive(palette);
    painter.setPen(text);
    painter.setFont(font());
    painter.drawText(body, Qt::AlignCenter, this->text());
}

}  // namespace tz
