#include "StatusIcon.h"

#include "core/Preferences.h"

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

QPainterPath layers()
{
    QPainterPath path;
    // Three flat rhombi stacked upwards, the lower two showing only their front edges.
    path.moveTo(9.5, 2.5);
    path.lineTo(16.5, 6.0);
    path.lineTo(9.5, 9.5);
    path.lineTo(2.5, 6.0);
    path.closeSubpath();
    path.moveTo(2.5, 9.5);
    path.lineTo(9.5, 13.0);
    path.lineTo(16.5, 9.5);
    path.moveTo(2.5, 13.0);
    path.lineTo(9.5, 16.5);
    path.lineTo(16.5, 13.0);
    return path;
}

QPainterPath document(double x, double y)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, 9.5, 12), 2, 2);
    return path;
}

QPainterPath clipboard()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(3.5, 3.5, 12, 14), 2.2, 2.2);
    path.addRoundedRect(QRectF(7, 1.8, 5, 3.4), 1.2, 1.2);
    return path;
}

Drawing symbol(const QString& name)
{
    const bool filled = name.endsWith(QLatin1String(".fill"));
    const QString base = filled ? name.chopped(5) : name;
    if (base == QLatin1String("square.3.layers.3d"))
        return [](QPainter& p, const QColor& c) { drawPath(p, layers(), c, false, 1.3); };
    if (base == QLatin1String("doc.on.doc"))
        return [filled](QPainter& p, const QColor& c) {
            drawPath(p, document(2.5, 2.5), c, false, 1.3);
            // The front document hides the back one's corner.
            p.save();
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.fillPath(document(7, 5), Qt::transparent);
            p.restore();
            drawPath(p, document(7, 5), c, filled, 1.3);
        };
    if (base == QLatin1String("clipboard"))
        return [filled](QPainter& p, const QColor& c) { drawPath(p, clipboard(), c, filled, 1.3); };
    return nullptr;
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

QPainterPath featherPath()
{
    QPainterPath path;
    path.moveTo(2.565, 16.625);
    path.lineTo(2.565, 9.88);
    path.lineTo(9.31, 2.983);
    path.cubicTo(13.015, -0.722, 19.722, 5.985, 16.017, 9.69);
    path.lineTo(9.12, 16.625);
    path.closeSubpath();
    path.moveTo(1.577, 17.423);
    path.lineTo(12.673, 6.327);
    path.moveTo(7.125, 11.875);
    path.lineTo(11.875, 11.875);
    return path;
}

QIcon image(const Preferences& prefs, const QColor& colour)
{
    if (prefs.icon == QLatin1String("feather")) {
        const bool filled = prefs.filled;
        // Filling closes the open shaft and barb too; the stroke then draws them open.
        return render([filled](QPainter& p, const QColor& c) { drawPath(p, featherPath(), c, filled, 1.3); }, colour);
    }
    const Drawing drawing = symbol(symbolName(prefs.icon, prefs.filled));
    return drawing ? render(drawing, colour) : QIcon();
}

QString tooltip(const Preferences& prefs)
{
    return prefs.paused ? QStringLiteral("Tezmorin · Paused") : QStringLiteral("Tezmorin");
}

}  // namespace tz::StatusIcon
