/*
 * Draws menus and tooltips in the theme on top of the platform style, and passes every other
 * element straight to QProxyStyle. Each drawing and hint hook first gets the palette from
 * paletteFor, which walks up the parents to the nearest Surface, then tries the fallback, then the
 * default theme in the system appearance. The corner radius follows that palette's theme. polish
 * sets fonts and translucency as popups are created, sizeFromContents and pixelMetric size menu
 * rows to match what drawMenuItem paints, and styleHint cuts a rounded mask where no compositor
 * can show translucent corners.
 */
#include "PopupStyle.h"

#include "ActionRole.h"
#include "InterfaceFont.h"
#include "PopupTheme.h"
#include "Surface.h"
#include "SystemAppearance.h"
#include "platform/WindowSystem.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

#include <algorithm>

namespace tz {
namespace {

// Row heights returned by sizeFromContents: every non-separator row is 24 whatever its font, and
// every separator is 9, with its line drawn at the middle.
constexpr int menuItemHeight = 24;
constexpr int separatorHeight = 9;
// The highlight's inset from the menu's sides, and the text's from the highlight.
constexpr int highlightInset = 5;
constexpr int textInset = 9;
// Width kept left of the label in a menu with any checkable item, so labels line up whether a row
// is checked or not; the 12-point mark is drawn inside it.
constexpr int checkColumn = 18;
// Room added before a shortcut, and for a submenu room for its arrow.
constexpr int shortcutGap = 28;
// No menu row is sized narrower than this.
constexpr int menuMinimumWidth = 150;
// Returned as the tooltip label's frame width for every widget, which pads the tooltip text inside
// its panel.
constexpr int toolTipPadding = 5;

bool isMenu(const QWidget* widget) { return qobject_cast<const QMenu*>(widget) != nullptr; }

// Qt's tooltip label is a private class, so it is matched by class name instead of by cast; a null
// widget is never a tooltip.
bool isToolTip(const QWidget* widget) { return widget && widget->inherits("QTipLabel"); }

// Returns a copy with only the alpha replaced; for example, 0.6 makes disabled text 60% opaque.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QPainterPath roundedPath(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The panel with the theme's line around it, inside `rect`.
void paintPanel(QPainter* painter, const QRect& rect, const Palette& palette, qreal radius)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(palette.line(), 1));
    painter->setBrush(palette.panel());
    // The half-pixel inset keeps the whole 1-pixel line inside rect.
    painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter->restore();
}

// A window without a compositor cannot be translucent: its outline is cut instead.
bool setMask(const QStyleOption* option, qreal radius, QStyleHintReturn* returnData)
{
    auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(returnData);
    // Returns whether a mask was filled in; with a compositor it declines, and the translucent
    // background shows the rounded corners instead.
    if (!mask || !option || WindowSystem::hasCompositor())
        return false;
    // A region cannot hold curves, so the rounded path is flattened to a polygon with whole-pixel
    // points.
    mask->region = QRegion(roundedPath(QRectF(option->rect), radius).toFillPolygon().toPolygon());
    return true;
}

std::pair<QString, QString> labelAndShortcut(const QString& text)
{
    // The menu item's text carries its shortcut after a tab; for example, "Copy\tCtrl+C" gives
    // "Copy" and "Ctrl+C", and text without a tab is all label.
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    return tab < 0 ? std::pair{text, QString()} : std::pair{text.left(tab), text.mid(tab + 1)};
}

void paintCheckMark(QPainter* painter, const QRectF& box, const QColor& color)
{
    // Points are fractions of the box so the tick scales with it: in a 12-point box it runs from
    // (2.2, 6.2) down to (5.0, 9.1) and up to (10.1, 3.1), relative to the box's corner.
    QPainterPath mark;
    mark.moveTo(box.left() + 0.18 * box.width(), box.top() + 0.52 * box.height());
    mark.lineTo(box.left() + 0.42 * box.width(), box.top() + 0.76 * box.height());
    mark.lineTo(box.left() + 0.84 * box.width(), box.top() + 0.26 * box.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPath(mark);
    painter->restore();
}

}  // namespace

PopupStyle::PopupStyle(FallbackPalette fallback)
    : m_fallback(std::move(fallback))
{
}

PopupStyle* PopupStyle::install(FallbackPalette fallback)
{
    // Installing again keeps the existing PopupStyle and only replaces its fallback, so repeated
    // calls never stack one PopupStyle on another.
    if (auto* current = qobject_cast<PopupStyle*>(QApplication::style())) {
        current->m_fallback = std::move(fallback);
        return current;
    }
    auto* style = new PopupStyle(std::move(fallback));
    // QApplication takes ownership of the style it is given.
    QApplication::setStyle(style);
    return style;
}

Palette PopupStyle::paletteFor(const QWidget* widget) const
{
    // Submenus and tooltips hang off the widget they open from.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const auto* surface = qobject_cast<const Surface*>(w))
            return surface->themePalette();
    // Only a popup with no Surface among its ancestors reaches the fallback; with no fallback
    // either, the default theme follows the system's light or dark setting.
    if (m_fallback)
        return m_fallback();
    return Palette{defaultTheme, SystemAppearance::instance().isDark()};
}

qreal PopupStyle::menuRadius(Theme theme)
{
    // Derived from the card's top-left radius: 20 gives 8, and anything under 10 or over 25 is
    // held at 4 or 10.
    return std::clamp(Surface::radiiFor(theme, false, false).topLeft * 0.4, 4.0, 10.0);
}

// For example, a theme whose menus round at 8 gives tooltips 6, and one whose menus round at 4
// gives 4.
qreal PopupStyle::toolTipRadius(Theme theme) { return std::min<qreal>(6, menuRadius(theme)); }

void PopupStyle::polish(QWidget* widget)
{
    // The base polish runs for every widget; only menus and tooltips are changed after it.
    QProxyStyle::polish(widget);
    if (!isMenu(widget) && !isToolTip(widget))
        return;
    // Translucency only takes effect before the native window exists, so a popup that is already
    // created keeps what it has. It is asked for only when a compositor can blend the corners;
    // otherwise styleHint's mask cuts them.
    if (!widget->testAttribute(Qt::WA_WState_Created))
        widget->setAttribute(Qt::WA_TranslucentBackground, WindowSystem::hasCompositor());
    if (isMenu(widget)) {
        // Menus need no event filter, because every paint reads the palette again through
        // paletteFor.
        widget->setFont(InterfaceFont::font(13));
        return;
    }
    // One tooltip label serves one widget after another: its colours are set again before each paint.
    widget->installEventFilter(this);
    applyToolTipColors(widget);
    widget->setFont(InterfaceFont::font(12));
}

void PopupStyle::applyToolTipColors(QWidget* tip) const
{
    const Palette theme = paletteFor(tip);
    // Returns early when the label already has this theme's text and panel colours, so setPalette
    // is not called again on every paint.
    if (tip->palette().color(QPalette::ToolTipText) == theme.primaryText()
        && tip->palette().color(QPalette::ToolTipBase) == theme.panel())
        return;
    QPalette roles = tip->palette();
    // WindowText and Text are set as well as ToolTipText, so the text takes the theme colour
    // whichever of these roles draws it.
    for (const QPalette::ColorRole role : {QPalette::ToolTipText, QPalette::WindowText, QPalette::Text})
        roles.setColor(role, theme.primaryText());
    roles.setColor(QPalette::ToolTipBase, theme.panel());
    roles.setColor(QPalette::Window, theme.panel());
    tip->setPalette(roles);
}

bool PopupStyle::eventFilter(QObject* watched, QEvent* event)
{
    // Only tooltip paints are acted on; every event still goes on to the base filter, so nothing
    // is consumed here.
    if (event->type() == QEvent::Paint && watched->isWidgetType() && isToolTip(static_cast<QWidget*>(watched)))
        applyToolTipColors(static_cast<QWidget*>(watched));
    return QProxyStyle::eventFilter(watched, event);
}

void PopupStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    // Only a QMenu gets the rounded themed panel; the same element for any other widget goes to
    // the platform style.
    if (element == PE_PanelMenu && isMenu(widget)) {
        const Palette palette = paletteFor(widget);
        paintPanel(painter, option->rect, palette, menuRadius(palette.theme));
        return;
    }
    if (element == PE_FrameMenu && isMenu(widget))
        return;  // the panel draws its own line
    if (element == PE_PanelTipLabel && isToolTip(widget)) {
        const Palette palette = paletteFor(widget);
        paintPanel(painter, option->rect, palette, toolTipRadius(palette.theme));
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void PopupStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    if (element == CE_MenuItem && isMenu(widget)) {
        drawMenuItem(option, painter, widget);
        return;
    }
    // A menu's empty area is left unpainted so the rounded panel beneath shows through.
    if (element == CE_MenuEmptyArea && isMenu(widget))
        return;
    QProxyStyle::drawControl(element, option, painter, widget);
}

void PopupStyle::drawMenuItem(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // An option of any other type paints nothing.
    if (!item)
        return;
    const Palette palette = paletteFor(widget);
    const QRect rect = item->rect;
    painter->save();
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        // The separator sits at the row's middle, 5 + 4.5 = 9.5 in from each side, so it lines up
        // with the text rather than the highlight.
        const qreal y = rect.top() + rect.height() / 2.0;
        painter->setPen(QPen(palette.line(), 1));
        painter->drawLine(QPointF(rect.left() + highlightInset + textInset / 2.0, y),
                          QPointF(rect.right() - highlightInset - textInset / 2.0, y));
        painter->restore();
        return;
    }
    const bool enabled = item->state & State_Enabled;
    // A disabled item never counts as selected, so it never gets the accent highlight.
    const bool selected = enabled && (item->state & State_Selected);
    // The action is looked up at the row's centre to read its role; drawControl calls this only
    // for a QMenu, which makes the cast hold.
    const QAction* action = static_cast<const QMenu*>(widget)->actionAt(rect.center());
    const bool destructive = action && actionRole(action) == ActionRole::destructive;
    const QRectF highlight = QRectF(rect).adjusted(highlightInset, 0, -highlightInset, 0);
    if (selected) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette.accent());
        // The highlight's radius is 3 less than the menu's, but at least 3: a menu radius of 8
        // gives 5, and one of 4 gives 3.
        const qreal radius = std::max<qreal>(3, menuRadius(palette.theme) - 3);
        painter->drawRoundedRect(highlight, radius, radius);
    }
    QColor text = palette.primaryText();
    // Order sets precedence: selected text is white, then disabled text is faded, then a
    // destructive action is red, so a disabled destructive item is grey rather than red.
    if (selected)
        text = Qt::white;
    else if (!enabled)
        text = withAlpha(palette.secondaryText(), 0.6);
    else if (destructive)
        text = PopupTheme::destructive(palette);
    QRectF textRect = highlight.adjusted(textInset, 0, -textInset, 0);
    // In a menu with any checkable item, every row shifts right by the check column, checked or
    // not, which keeps the labels aligned.
    if (item->menuHasCheckableItems) {
        if (item->checked)
            paintCheckMark(painter, QRectF(textRect.left(), rect.center().y() - 6.0, 12, 12), text);
        textRect.setLeft(textRect.left() + checkColumn);
    }
    const auto [label, shortcut] = labelAndShortcut(item->text);
    painter->setFont(item->font);
    painter->setPen(text);
    // Mnemonic ampersands are hidden rather than underlined.
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextHideMnemonic, label);
    if (!shortcut.isEmpty()) {
        // The shortcut is drawn right-aligned in the same rect, in secondary text unless the row
        // is selected, and faded when the row is disabled.
        painter->setPen(selected ? text : withAlpha(palette.secondaryText(), enabled ? 1 : 0.6));
        painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter, shortcut);
    }
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        // The submenu arrow points right at the text area's right edge, 4 points deep and half a
        // point below the centre.
        const QPointF tip(textRect.right(), rect.center().y() + 0.5);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(text, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPolyline(QPolygonF({tip + QPointF(-4, -4), tip, tip + QPointF(-4, 4)}));
    }
    painter->restore();
}

QSize PopupStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // Only menu items in a QMenu are sized here; for them the size passed in is ignored and
    // rebuilt from the same insets drawMenuItem uses.
    if (type != CT_MenuItem || !isMenu(widget) || !item)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    if (item->menuItemType == QStyleOptionMenuItem::Separator)
        return {size.width(), separatorHeight};
    const QFontMetrics metrics(item->font);
    const auto [label, shortcut] = labelAndShortcut(item->text);
    // For example, a 60-point label with a 50-point shortcut in a checkable menu needs 2·(5+9) +
    // 60 + 18 + 28 + 50 = 184, which is over the 150 minimum.
    int width = 2 * (highlightInset + textInset) + metrics.horizontalAdvance(label);
    if (item->menuHasCheckableItems)
        width += checkColumn;
    if (!shortcut.isEmpty())
        width += shortcutGap + metrics.horizontalAdvance(shortcut);
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
        width += shortcutGap;
    return {std::max(width, menuMinimumWidth), menuItemHeight};
}

int PopupStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    // A 1-pixel panel width matches the line paintPanel draws; menus get 4 above and below and
    // none at the sides, since the highlight's inset gives the side room.
    case PM_MenuPanelWidth: return isMenu(widget) ? 1 : QProxyStyle::pixelMetric(metric, option, widget);
    case PM_MenuHMargin: return isMenu(widget) ? 0 : QProxyStyle::pixelMetric(metric, option, widget);
    case PM_MenuVMargin: return isMenu(widget) ? 4 : QProxyStyle::pixelMetric(metric, option, widget);
    case PM_ToolTipLabelFrameWidth: return toolTipPadding;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int PopupStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const
{
    if (hint == SH_Menu_Mask && isMenu(widget))
        return setMask(option, menuRadius(paletteFor(widget).theme), returnData);
    if (hint == SH_ToolTip_Mask && isToolTip(widget))
        return setMask(option, toolTipRadius(paletteFor(widget).theme), returnData);
    if (hint == SH_ToolTipLabel_Opacity)
        return 255;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

}  // namespace tz
