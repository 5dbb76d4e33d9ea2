/*
 * Lays out one name and value side by side at size 11: the name fixed at nameWidth, the value
 * taking the remaining width through stretch 1.
 */
#include "PropertyRow.h"

#include "InterfaceFont.h"
#include "Palette.h"
#include "ThemedLabel.h"
#include "WrappingLabel.h"

#include <QHBoxLayout>

namespace tz {

PropertyRow::PropertyRow(const QString& name, const QString& value, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
{
    const QFont font = InterfaceFont::font(11);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* label = new ThemedLabel(name, font, &Palette::secondaryText);
    label->setFixedWidth(nameWidth);
    // Top alignment keeps the name beside the first line when the value wraps.
    row->addWidget(label, 0, Qt::AlignTop);
    m_value = new WrappingLabel(value, font, true);
    row->addWidget(m_value, 1, Qt::AlignTop);
}

QString PropertyRow::value() const { return m_value->text(); }

}  // namespace tz
