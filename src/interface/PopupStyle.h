#pragma once

#include "Palette.h"

#include <QProxyStyle>

#include <functional>

class QMenu;

namespace tz {

// The application's style: the platform's own for everything but the popups,
// which it draws in the theme of the window they open from: menus and tooltips
// on the panel colour with the theme's line around them, rounded, in Inter,
// the highlighted menu item in the accent, separators in the line colour and
// destructive commands in the destructive red.
class PopupStyle : public QProxyStyle {
    Q_OBJECT
public:
    // The palette of popups that open from no themed card (the tray menu).
    using FallbackPalette = std::function<Palette()>;

    explicit PopupStyle(FallbackPalette fallback = {});

    // Makes a PopupStyle the application's style, keeping the current one under it.
    static PopupStyle* install(FallbackPalette fallback = {});

    // The palette a popup of `widget` is drawn in.
    Palette paletteFor(const QWidget* widget) const;
    // A menu's and a tooltip's corner radius in a theme.
    static qreal menuRadius(Theme theme);
    static qreal toolTipRadius(Theme theme);

    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyToolTipColors(QWidget* tip) const;
    void drawMenuItem(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;

    FallbackPalette m_fallback;
};

}  // namespace tz
