/*
 * A text widget whose colour is read from the card's palette at paint time. On one line it is
 * elided at the right. In wrap mode it reports a height for each width, so layouts give it the
 * lines it needs.
 */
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
    // Clicks and hovers pass to whatever lies beneath the label.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ThemedLabel::setText(const QString& text)
{
    // Equal text skips the geometry invalidation and repaint.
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

QSize ThemedLabel::minimumSizeHint() const
{
    // A minimum width of 0 lets layouts shrink the label, because elision or wrapping absorbs the
    // loss. When wrapped, the minimum height is the height needed at the current width.
    return QSize(0, m_wrap ? heightForWidth(width()) : sizeHint().height());
}

void ThemedLabel::setWordWrap(bool wrap)
{
    if (wrap == m_wrap)
        return;
    m_wrap = wrap;
    QSizePolicy policy = sizePolicy();
    // Layouts only ask heightForWidth when the size policy carries this flag.
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

int ThemedLabel::heightForWidth(int width) const
{
    if (!m_wrap)
        return QWidget::heightForWidth(width);
    // The width is kept at least 1, and the very tall box keeps the measured height from being
    // limited by the box.
    const QRectF bounds = QFontMetricsF(font()).boundingRect(QRectF(0, 0, std::max(width, 1), 1e6),
                                                             Qt::AlignLeft | Qt::TextWordWrap, m_text);
    return int(std::ceil(bounds.height()));
}

void ThemedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_color(Surface::paletteFor(this)));
    painter.setFont(font());
    if (m_wrap) {
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_text);
        return;
    }
    // Elided to the widget's width, so text that is too long ends in "…" rather than being cut
    // mid-glyph.
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(font()).elidedText(m_text, Qt::ElideRight, width()));
}

}  // namespace tz
