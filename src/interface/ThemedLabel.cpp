#include "ThemedLabel.h"

#include "Surface.h"

#include <QPainter>

#include <cmath>

namespace tz {

ThemedLabel::ThemedLabel(const QString& text, const QFont& font, ColorRole color, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(std::move(color))
{
    setFont(font);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ThemedLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

QSize ThemedLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))), int(std::ceil(metrics.height())));
}

void ThemedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_color(Surface::paletteFor(this)));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(font()).elidedText(m_text, Qt::ElideRight, width()));
}

}  // namespace tz
