#pragma once

#include "ContinuousCorners.h"
#include "Palette.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace tz {

class Store;

// The themed card every window draws: the material and the panel (or shelf)
// colour, clipped to the theme's corners, with a thin border over the content.
// Views inside read their colours through `paletteFor`, at paint time, so a
// change of theme or appearance restyles every open card at once.
class Surface : public QWidget {
    Q_OBJECT
public:
    Surface(Store* store, bool shelf, bool shelfLeft, QWidget* parent = nullptr);
    // Makes `view` translucent and fills it with a new card, which it returns.
    static Surface* fill(QWidget* view, Store* store, bool shelf, bool shelfLeft);

    // The card's content, laid out over the whole card.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    void setShelfLeft(bool shelfLeft);
    // A flat card fills a decorated window: square, without its own border.
    void setFlat(bool flat);
    Store* store() const;

    Palette themePalette() const;
    CornerRadii radii() const;
    QPainterPath shape() const;

    // The palette of the nearest Surface around `widget`; the default palette
    // when there is none.
    static Palette paletteFor(const QWidget* widget);

    // The card's rules.
    static CornerRadii radiiFor(Theme theme, bool shelf, bool shelfLeft);
    static qreal backingOpacity(Theme theme);
    static qreal borderWidth(Theme theme);
    // The scheme an appearance asks for: none for the system's, else dark or light.
    static std::optional<bool> requestedDark(Appearance appearance);

signals:
    // After the palette changed; the card has already been restyled.
    void restyled();
    // The card's outline changed (theme, size or side).
    void shapeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyle();

    QPointer<Store> m_store;
    const bool m_shelf;
    bool m_shelfLeft;
    bool m_flat = false;
    QWidget* m_content = nullptr;
    QWidget* m_border = nullptr;
};

}  // namespace tz
