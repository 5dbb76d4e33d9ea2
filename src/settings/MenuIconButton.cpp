/*
 * A square tile button for one tray icon choice, which writes that icon into the preferences on
 * every click. The store's prefsChanged repaints it, and isChosen compares the store's current
 * icon with this button's own, so the chosen look follows whatever last wrote the preference.
 * Without a store, clicks write nothing and the tile never looks chosen.
 */
#include "MenuIconButton.h"

#include "AppearanceChoices.h"
#include "PreferenceWrite.h"
#include "core/Store.h"
#include "interface/ContinuousCorners.h"
#include "interface/Feather.h"
#include "interface/Surface.h"
#include "interface/Symbols.h"

#include <QPainter>

namespace tz {

MenuIconButton::MenuIconButton(Store* store, const QString& icon, QWidget* parent)
    : QAbstractButton(parent)
    , m_store(store)
    , m_icon(icon)
{
    setAccessibleName(AppearanceChoices::iconLabel(icon));
    setFocusPolicy(Qt::TabFocus);
    // The size never changes: 17 + 2 × 6 = 29, so the tile is 29 by 29.
    setFixedSize(sizeHint());
    connect(this, &QAbstractButton::clicked, this,
            [this] { writePreferences(m_store, [this](Preferences& p) { p.icon = m_icon; }); });
    if (store)
        connect(store, &Store::prefsChanged, this, qOverload<>(&QWidget::update));
}

// The QPointer turns null if the store is destroyed later, so this check also covers a store that
// has gone away.
bool MenuIconButton::isChosen() const { return m_store && m_store->prefs().icon == m_icon; }

QSize MenuIconButton::sizeHint() const
{
    const int side = glyphSide + 2 * padding;
    return QSize(side, side);
}

void MenuIconButton::paintEvent(QPaintEvent*)
{
    const Palette p = Surface::paletteFor(this);
    const bool chosen = isChosen();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline lies on the tile's edge, half of it inside.
    const QRectF tile = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = continuousPath(tile, radius);
    if (chosen)
        painter.fillPath(shape, p.selected());
    QPen outline(chosen ? p.accent() : p.line(), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    outline.setMiterLimit(10);
    painter.strokePath(shape, outline);

    QColor ink = p.primaryText();
    // A pressed tile dims its glyph to 60 % opacity.
    if (isDown())
        ink.setAlphaF(0.6f);
    const QRectF glyph(padding, padding, glyphSide, glyphSide);
    const QString symbol = AppearanceChoices::iconSymbol(m_icon);
    // An empty symbol name falls back to the stroked Feather path in the same glyph square.
    if (symbol.isEmpty()) {
        QPen pen(ink, 1.3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.strokePath(Feather::path(glyph), pen);
    } else {
        Symbols::paint(painter, symbol, glyph, ink, 14);
    }
}

}  // namespace tz
