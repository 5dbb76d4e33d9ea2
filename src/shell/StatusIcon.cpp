/*
 * Draws the tray icon in code. image picks a drawing, either the feather path or a named symbol.
 * render rasterises it at each tray size into one QIcon, optionally ringed by a contrasting halo.
 * Every drawing is made in a 19-unit box, which draw scales to the pixel size. symbolName and
 * tooltip turn preferences into strings.
 */
#include "StatusIcon.h"

#include "core/Preferences.h"
#include "interface/Feather.h"
#include "interface/Symbols.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <functional>

namespace tz::StatusIcon {
namespace {

// All pictures are drawn in a 19-point box and scaled to the tray's sizes.
constexpr double box = 19;
// Each size gets its own pixmap, drawn at that size rather than scaled from a single image.
constexpr int traySizes[] = {16, 22, 24, 32, 48, 64};

using Drawing = std::function<void(QPainter&, const QColor&)>;

void drawPath(QPainter& painter, const QPainterPath& path, const QColor& colour, bool filled, double width)
{
    if (filled)
        painter.fillPath(path, colour);
    // The stroke goes over the fill, so the open parts of a path still show as lines.
    painter.strokePath(path, QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

QImage draw(const Drawing& drawing, const QColor& colour, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scales the 19-unit box to fill the image: at 38 pixels, each unit is 2 pixels.
    painter.scale(size / box, size / box);
    drawing(painter, colour);
    return image;
}

// The picture ringed by a band of the opposite lightness, so that it reads on
// a light panel and on a dark one alike.
QImage withHalo(const QImage& ink, const QColor& colour)
{
    QImage tinted = ink;
    {
        QPainter painter(&tinted);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // SourceIn keeps the picture's alpha and replaces its colour: white behind dark ink, black
        // behind light ink.
        painter.fillRect(tinted.rect(), colour.lightnessF() < 0.5 ? QColor(255, 255, 255) : QColor(0, 0, 0));
    }
    QImage result(ink.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    // The halo radius grows with the size: 16 to 24 pixels give 1 (the minimum), 32 gives 2, 48
    // gives 3, and 64 gives 4.
    const int reach = std::max(1, ink.width() / 16);
    // The tinted copy is stamped at every offset within a disc of that radius, and the ink is then
    // drawn on top.
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (dx * dx + dy * dy <= reach * reach)
                painter.drawImage(dx, dy, tinted);
    painter.drawImage(0, 0, ink);
    return result;
}

QIcon render(const Drawing& drawing, const QColor& colour, bool halo)
{
    QIcon icon;
    for (const int size : traySizes) {
        const QImage ink = draw(drawing, colour, size);
        icon.addPixmap(QPixmap::fromImage(halo ? withHalo(ink, colour) : ink));
    }
    return icon;
}

}  // namespace

QString symbolName(const QString& icon, bool filled)
{
    if (icon == QLatin1String("stack"))
        return QStringLiteral("square.3.layers.3d");
    const QString name = icon == QLatin1String("copy") ? QStringLiteral("doc.on.doc") : QStringLiteral("clipboard");
    return filled ? name + QStringLiteral(".fill") : name;
}

QPainterPath featherPath() { return Feather::path(QRectF(0, 0, box, box)); }

QIcon image(const Preferences& prefs, const QColor& colour, bool halo)
{
    // The feather needs no symbol lookup, so it never yields a null icon.
    if (prefs.icon == QLatin1String("feather")) {
        const bool filled = prefs.filled;
        // Filling closes the open shaft and barb too; the stroke then draws them open.
        return render([filled](QPainter& p, const QColor& c) { drawPath(p, featherPath(), c, filled, 1.3); }, colour,
                      halo);
    }
    const QString name = symbolName(prefs.icon, prefs.filled);
    if (!Symbols::contains(name))
        return QIcon();
    // The lambda holds the name by value, and render calls it once per tray size.
    return render([name](QPainter& p, const QColor& c) { Symbols::paint(p, name, QRectF(0, 0, box, box), c, box); },
                  colour, halo);
}

QString tooltip(const Preferences& prefs)
{
    return prefs.paused ? QStringLiteral("Tezmorin · Paused") : QStringLiteral("Tezmorin");
}

}  // namespace tz::StatusIcon
