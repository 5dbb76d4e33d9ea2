/*
 * Paints the rounded card behind a panel and carries its theme. fill installs a Surface filling
 * the given view; setContent puts one content widget into its layout and raises SurfaceBorder so
 * the border is drawn above that content. Colours and corner radii are worked out afresh on each
 * call from the store's preferences and the system appearance, and restyle copies them into
 * QPalette roles and emits restyled and shapeChanged whenever either changes. A shelf surface is
 * rounded on one side only, chosen by shelfLeft.
 */
#include "Surface.h"

#include "InterfaceFont.h"
#include "SystemAppearance.h"
#include "VisualMaterial.h"
#include "core/Store.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tz {
namespace {

// The colour is taken by value, so the caller's colour keeps its own alpha.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// The card's border, above the content and transparent to the mouse.
class SurfaceBorder : public QWidget {
public:
    explicit SurfaceBorder(Surface* surface)
        : QWidget(surface)
        , m_surface(surface)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Palette palette = m_surface->themePalette();
        const qreal width = Surface::borderWidth(palette.theme);
        // Inset by half the line so the stroke stays inside the card.
        const qreal inset = width / 2;
        CornerRadii radii = m_surface->radii();
        // Example: a Glass border is 2 wide, so the inset is 1 and a 17 radius becomes 16; a
        // square corner stays at 0 instead of going negative.
        for (qreal* r : {&radii.topLeft, &radii.topRight, &radii.bottomRight, &radii.bottomLeft})
            *r = std::max<qreal>(0, *r - inset);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.strokePath(continuousPath(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radii),
                           QPen(withAlpha(palette.line(), 0.7), width));
    }

private:
    Surface* m_surface;
};

}  // namespace

Surface* Surface::fill(QWidget* view, Store* store, bool shelf, bool shelfLeft)
{
    // The view itself paints nothing, so only the card's rounded shape shows.
    view->setAttribute(Qt::WA_TranslucentBackground);
    auto* surface = new Surface(store, shelf, shelfLeft, view);
    auto* outer = new QVBoxLayout(view);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(surface);
    return surface;
}

Surface::Surface(Store* store, bool shelf, bool shelfLeft, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_shelf(shelf)
    , m_shelfLeft(shelfLeft)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(InterfaceFont::font(13));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The border is a child outside the layout; its geometry is set by hand in resizeEvent.
    m_border = new SurfaceBorder(this);
    if (store)
        connect(store, &Store::prefsChanged, this, &Surface::restyle);
    connect(&SystemAppearance::instance(), &SystemAppearance::changed, this, &Surface::restyle);
    restyle();
}

void Surface::setContent(QWidget* content)
{
    // Any previous content widget is deleted before the new one takes its place.
    delete m_content;
    m_content = content;
    if (content)
        layout()->addWidget(content);
    // A newly added content widget would otherwise stack above the border and hide it.
    m_border->raise();
}

void Surface::setShelfLeft(bool shelfLeft)
{
    // Returning early spares a repaint and a shapeChanged signal when the side is unchanged.
    if (m_shelfLeft == shelfLeft)
        return;
    m_shelfLeft = shelfLeft;
    update();
    m_border->update();
    emit shapeChanged();
}

Store* Surface::store() const { return m_store; }

void Surface::setFlat(bool flat)
{
    m_flat = flat;
    // A flat surface has no border and, through radii(), square corners.
    m_border->setVisible(!flat);
    update();
    emit shapeChanged();
}

Palette Surface::themePalette() const
{
    Palette palette;
    if (m_store)
        palette.theme = m_store->prefs().theme;
    // System appearance gives none and falls back to the system's dark setting; with no store the
    // appearance counts as Light.
    const std::optional<bool> requested = requestedDark(m_store ? m_store->prefs().appearance : Appearance::Light);
    palette.dark = requested.value_or(SystemAppearance::instance().isDark());
    return palette;
}

CornerRadii Surface::radii() const
{
    if (m_flat)
        return {};
    return radiiFor(m_store ? m_store->prefs().theme : defaultTheme, m_shelf, m_shelfLeft);
}

QPainterPath Surface::shape() const { return continuousPath(QRectF(rect()), radii()); }

Palette Surface::paletteFor(const QWidget* widget)
{
    // Walks up the parents to the nearest Surface; a widget with none gets a default-constructed
    // palette.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const auto* surface = qobject_cast<const Surface*>(w))
            return surface->themePalette();
    return {};
}

CornerRadii Surface::radiiFor(Theme theme, bool shelf, bool shelfLeft)
{
    if (shelf)
        return shelfLeft ? CornerRadii{17, 0, 0, 17} : CornerRadii{0, 17, 17, 0};
    switch (theme) {
    case Theme::Native: return CornerRadii::all(13);
    case Theme::Glass: return CornerRadii::all(30);
    case Theme::Ink: return CornerRadii::all(8);
    case Theme::Orchid: break;
    }
    // Orchid breaks out of the switch and takes this 22 radius.
    return CornerRadii::all(22);
}

qreal Surface::backingOpacity(Theme theme) { return theme == Theme::Glass ? 0.82 : 0.97; }

qreal Surface::borderWidth(Theme theme) { return theme == Theme::Glass ? 2 : 1; }

std::optional<bool> Surface::requestedDark(Appearance appearance)
{
    if (appearance == Appearance::System)
        return std::nullopt;
    return appearance == Appearance::Dark;
}

void Surface::restyle()
{
    // Stock widgets inside (the search field, menus) follow these roles.
    const Palette theme = themePalette();
    QPalette roles = palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        roles.setColor(role, theme.primaryText());
    roles.setColor(QPalette::PlaceholderText, theme.secondaryText());
    roles.setColor(QPalette::Highlight, theme.accent());
    roles.setColor(QPalette::Base, Qt::transparent);
    roles.setColor(QPalette::Window, theme.panel());
    setPalette(roles);
    update();
    emit restyled();
    emit shapeChanged();
}

void Surface::paintEvent(QPaintEvent*)
{
    const Palette palette = themePalette();
    const QPainterPath card = shape();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The material is painted first and then overlaid with the panel or shelf colour at the
    // theme's backing opacity.
    VisualMaterial::paint(painter, card, palette.dark);
    painter.fillPath(card, withAlpha(m_shelf ? palette.shelf() : palette.panel(), backingOpacity(palette.theme)));
}

void Surface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The border always covers the whole surface, since it sits outside the layout.
    m_border->setGeometry(rect());
    emit shapeChanged();
}

}  // namespace tz
