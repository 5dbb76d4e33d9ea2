/*
 * Lays out a settings card as a vertical stack whose margins above and below stay outside the
 * painted body. It also supplies the header, row and separator widgets that pages put around and
 * inside cards. paintEvent fills and strokes only bodyRect, so the 9 above and 20 below show the
 * page behind. Rows are built on their own and then handed to add or addRows.
 */
#include "SettingsCard.h"

#include "interface/ContinuousCorners.h"
#include "interface/InterfaceFont.h"
#include "interface/Separator.h"
#include "interface/Surface.h"
#include "interface/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tz {

SettingsCard::SettingsCard(QWidget* parent)
    : QWidget(parent)
    , m_body(new QVBoxLayout(this))
{
    m_body->setContentsMargins(0, marginAbove, 0, marginBelow);
    m_body->setSpacing(0);
    // Expanding across the page, with a fixed height set by its contents.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingsCard::add(QWidget* element) { m_body->addWidget(element); }

void SettingsCard::addLine() { m_body->addWidget(line()); }

void SettingsCard::addRows(std::initializer_list<QWidget*> rows)
{
    // Separators go only between rows: three rows get two lines, and an empty list adds nothing.
    bool first = true;
    for (QWidget* row : rows) {
        if (!first)
            addLine();
        add(row);
        first = false;
    }
}

// For a card 100 high, the body starts at y 9 and is 71 high.
QRect SettingsCard::bodyRect() const { return rect().adjusted(0, marginAbove, 0, -marginBelow); }

void SettingsCard::paintEvent(QPaintEvent*)
{
    const Palette palette = Surface::paletteFor(this);
    // The half-pixel inset puts the 1-point stroke on pixel centres, inside the widget.
    const QPainterPath shape = continuousPath(QRectF(bodyRect()).adjusted(0.5, 0.5, -0.5, -0.5), radius);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, palette.panel());
    painter.strokePath(shape, QPen(palette.line(), 1));
}

QWidget* SettingsCard::header(const QString& text)
{
    auto* label = new ThemedLabel(text, InterfaceFont::font(10), &Palette::secondaryText);
    label->setObjectName(QStringLiteral("settingsCardHeader"));
    return label;
}

QWidget* SettingsCard::row(const QString& title, bool top, const QString& description, QWidget* control)
{
    auto* row = new QWidget;
    row->setFont(InterfaceFont::font(12));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(rowPadding, rowPadding, rowPadding, rowPadding);
    layout->setSpacing(12);
    const Qt::Alignment align = top ? Qt::AlignTop : Qt::AlignVCenter;

    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, top ? 3 : 0, 0, 0);
    column->setSpacing(4);
    auto* titleLabel = new ThemedLabel(title, InterfaceFont::font(12), &Palette::primaryText);
    titleLabel->setObjectName(QStringLiteral("settingsRowTitle"));
    column->addWidget(titleLabel);
    if (!description.isEmpty())
        column->addWidget(new ThemedLabel(description, InterfaceFont::font(10), &Palette::secondaryText));
    layout->addWidget(texts, 0, align);
    // The expanding spacer pushes the control to the row's right edge.
    layout->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    if (control) {
        // A control that chose its own font keeps it.
        if (!control->testAttribute(Qt::WA_SetFont))
            control->setFont(row->font());
        // The control takes the same alignment as the texts, so both hang from the top or are
        // centred together.
        layout->addWidget(control, 0, align);
    }
    return row;
}

QWidget* SettingsCard::line() { return new Separator; }

}  // namespace tz
