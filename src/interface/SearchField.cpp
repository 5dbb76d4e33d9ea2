/*
 * Builds the search capsule: a fixed-size magnifying glass, a frameless line edit and a hint label
 * in one horizontal row, over a rounded path painted in the soft colour. When a store is given,
 * user edits go to Store::setQuery and the store's queryChanged comes back through showQuery, so
 * field and query stay in step both ways. Colours come from the surface palette and are applied
 * again whenever the widget's palette or parent changes.
 */
#include "SearchField.h"

#include "ContinuousCorners.h"
#include "InterfaceFont.h"
#include "Surface.h"
#include "Symbols.h"
#include "ThemedLabel.h"
#include "core/Store.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

namespace tz {
namespace {

constexpr int glassSize = 13;

// The magnifying glass at the card's default size.
class GlassIcon : public QWidget {
public:
    explicit GlassIcon(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(glassSize, glassSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        Symbols::paint(painter, QStringLiteral("magnifyingglass"), QRectF(rect()),
                       Surface::paletteFor(this).secondaryText(), glassSize);
    }
};

}  // namespace

SearchField::SearchField(Store* store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_edit(new QLineEdit(this))
{
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(placeholder());
    m_edit->setAccessibleName(placeholder());
    m_edit->setFont(InterfaceFont::font(12));
    m_edit->setTextMargins(0, 0, 0, 0);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);
    layout->addWidget(new GlassIcon(this), 0, Qt::AlignVCenter);
    layout->addWidget(m_edit, 1, Qt::AlignVCenter);
    layout->addWidget(new ThemedLabel(hintText(), InterfaceFont::font(10), &Palette::secondaryText, this), 0,
                      Qt::AlignVCenter);

    if (store) {
        // textEdited fires for user edits only, not for the setText in showQuery, so a query
        // coming back from the store is not sent to it again.
        connect(m_edit, &QLineEdit::textEdited, store, &Store::setQuery);
        connect(store, &Store::queryChanged, this, &SearchField::showQuery);
        // The field starts out showing whatever query the store already holds.
        showQuery();
    }
    applyColors();
}

void SearchField::showQuery()
{
    // Replacing the text would move the cursor and drop the selection, so an echo of the user's
    // own edit, which already matches, leaves the edit untouched.
    if (m_store && m_edit->text() != m_store->query())
        m_edit->setText(m_store->query());
}

void SearchField::applyColors()
{
    const Palette theme = Surface::paletteFor(this);
    QPalette roles = m_edit->palette();
    // A transparent base lets the soft capsule from paintEvent show through the frameless edit.
    roles.setColor(QPalette::Base, Qt::transparent);
    roles.setColor(QPalette::Text, theme.secondaryText());
    QColor placeholder = theme.secondaryText();
    // The placeholder is the text colour at three quarters opacity, so it reads as fainter than
    // typed text.
    placeholder.setAlphaF(0.75f);
    roles.setColor(QPalette::PlaceholderText, placeholder);
    roles.setColor(QPalette::Highlight, theme.accent());
    m_edit->setPalette(roles);
}

void SearchField::changeEvent(QEvent* event)
{
    // The card restyles by setting its palette, which reaches us here.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyColors();
    QWidget::changeEvent(event);
}

void SearchField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousPath(QRectF(rect()), cornerRadius), Surface::paletteFor(this).soft());
}

}  // namespace tz
