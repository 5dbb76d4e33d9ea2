/*
 * Wraps a label's plain text with QTextLayout at whatever width it is given, instead of leaving
 * the wrapping to QLabel. layOut is the only place the text is laid out. heightForWidth runs it to
 * measure, and paintEvent runs it again at the current width to draw, so both agree on where lines
 * break.
 */
#include "BreakingLabel.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace tz {

BreakingLabel::BreakingLabel(const QString& text, const QFont& font, QWidget* parent)
    : QLabel(parent)
{
    setFont(font);
    setTextFormat(Qt::PlainText);
    // Ignored horizontally lets the layout choose any width; height-for-width then asks
    // heightForWidth for the height that width needs.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setText(text);
}

qreal BreakingLabel::layOut(QTextLayout& layout, qreal width) const
{
    QString lines = text();
    // Newlines become QChar::LineSeparator, which QTextLayout breaks on within a single paragraph.
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(lines);
    layout.setFont(font());
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A width of zero or less becomes 1, so every line is given a positive width.
        line.setLineWidth(std::max<qreal>(width, 1));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

int BreakingLabel::heightForWidth(int width) const
{
    QTextLayout layout;
    return int(std::ceil(layOut(layout, width)));
}

QSize BreakingLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The hint is the whole text on a single line; the width the layout grants decides the actual
    // breaks.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()))), int(std::ceil(metrics.height())));
}

// A minimum width of zero leaves the width to the layout; the minimum height is what the current
// width needs.
QSize BreakingLabel::minimumSizeHint() const { return QSize(0, heightForWidth(width())); }

void BreakingLabel::paintEvent(QPaintEvent*)
{
    QTextLayout layout;
    layOut(layout, width());
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, foregroundRole()));
    layout.draw(&painter, QPointF(0, 0));
}

}  // namespace tz
