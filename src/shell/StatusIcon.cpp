#include "StatusIcon.h"

#include "core/Preferences.h"
#include "interface/Feather.h"
#include "interface/Symbols.h"

#include <QPainter>
#include <QPixmap>

#include <functional>

namespace tz::StatusIcon {
namespace {

// All pictures are drawn in a 19-point box and scaled to the tray's sizes.
constexpr double box = 19;
constexpr int traySizes[] = {16, 22, 24, 32, 48, 64};

using Drawing = std::function<void(QPainter&, const QColor&)>;

void drawPath(QPainter& painter, const QPainterPath& path, const QColor& colour, bool filled, double width)
{
    if (filled)
        painter.fillPath(path, colour);
    painter.strokePath(path, QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

QIcon render(const Drawing& drawing, const QColor& colour)
{
    QIcon icon;
    for (const int size : traySizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / box, size / box);
        drawing(painter, colour);
        painter.end();
        icon.addPixmap(pixmap);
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

QIcon image(const Preferences& prefs, const QColor& colour)
{
    if (prefs.icon == QLatin1String("feather")) {
        const bool filled = prefs.filled;
        // Filling closes the open shaft and barb too; the stroke then draws them open.
        return render([filled](QPainter& p, const QColor& c) { drawPath(p, featherPath(), c, filled, 1.3); }, colour);
    }
    const QString name = symbolName(prefs.icon, prefs.filled);
    if (!Symbols::contains(name))
        return QIcon();
    return render([name](QPainter& p, const QColor& c) { Symbols::paint(p, name, QRectF(0, 0, box, box), c, box); },
                  colour);
}

QString tooltip(const Preferences& prefs)
{
    return prefs.paused ? QStringLiteral("Tezmorin · Paused") : QStringLiteral("Tezmorin");
}

}  // namespace tz::StatusIcon
