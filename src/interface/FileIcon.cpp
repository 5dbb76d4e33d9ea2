/*
 * Finds a file's MIME type and draws an icon for it, either from the icon theme or as a built-in
 * page or folder. typeOf asks the file system and falls back to typeFromName for paths that don't
 * exist. themeIcon turns a type name into a theme icon, if the theme has one. paintThemed draws
 * such an icon at the painter's pixel ratio through QPixmapCache, centred on whole device pixels.
 * paint draws the built-in page or folder in the proportions widthFor gives.
 */
#include "FileIcon.h"

#include "ColorHex.h"

#include <QFileInfo>
#include <QLinearGradient>
#include <QMimeDatabase>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>

namespace tz::FileIcon {
namespace {

// Width over height: a page is 0.78 as wide as it is tall, a folder 1.25.
constexpr qreal pageRatio = 0.78;
constexpr qreal folderRatio = 1.25;

void paintPage(QPainter& painter, const QRectF& r, bool dark)
{
    // The folded corner takes 30% of the width and the rounded corners 6%.
    const qreal fold = r.width() * 0.3;
    const qreal radius = r.width() * 0.06;
    QPainterPath page;
    // The outline starts at the top-left corner and runs clockwise. The top edge stops where the
    // fold begins, a diagonal cuts off the top-right corner, and the other three corners are
    // quadratic curves.
    page.moveTo(r.left() + radius, r.top());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.right(), r.bottom() - radius);
    page.quadTo(r.right(), r.bottom(), r.right() - radius, r.bottom());
    page.lineTo(r.left() + radius, r.bottom());
    page.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - radius);
    page.lineTo(r.left(), r.top() + radius);
    page.quadTo(r.left(), r.top(), r.left() + radius, r.top());
    painter.fillPath(page, dark ? colorFromHex(u"e9e7ee") : Qt::white);
    painter.strokePath(page, QPen(colorFromHex(dark ? u"8d8a96" : u"c9c6d1"), 1));
    // The flap is drawn separately over the cut corner, with its inner corner rounded by the same
    // radius.
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold - radius);
    corner.quadTo(r.right() - fold, r.top() + fold, r.right() - fold + radius, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    corner.closeSubpath();
    painter.fillPath(corner, colorFromHex(u"dcd9e3"));
    painter.strokePath(corner, QPen(colorFromHex(dark ? u"8d8a96" : u"c9c6d1"), 1));
    // A few lines of text on the page.
    const QColor lines = colorFromHex(u"c2bfcb");
    const qreal left = r.left() + r.width() * 0.18;
    const qreal lineHeight = r.height() * 0.035;
    // Five bars start at 42% of the height and step down by 10%; the last one is shorter and ends
    // 40% of the width from the right.
    for (int i = 0; i < 5; ++i) {
        const qreal y = r.top() + r.height() * (0.42 + 0.1 * i);
        const qreal right = r.right() - r.width() * (i == 4 ? 0.4 : 0.18);
        painter.fillRect(QRectF(left, y, right - left, lineHeight), lines);
    }
}

void paintFolder(QPainter& painter, const QRectF& r)
{
    const qreal radius = r.height() * 0.08;
    // The back spans 8% to 92% of the height; the tab is united with it so that both fill as one
    // shape.
    const QRectF back(r.left(), r.top() + r.height() * 0.08, r.width(), r.height() * 0.84);
    QPainterPath tab;
    tab.addRoundedRect(QRectF(r.left(), r.top(), r.width() * 0.42, r.height() * 0.3), radius, radius);
    QPainterPath body;
    body.addRoundedRect(back, radius, radius);
    painter.fillPath(tab.united(body), colorFromHex(u"4d9be6"));
    QPainterPath front;
    // The front panel overlaps the back from 24% of the height down to the same bottom edge at
    // 92%.
    front.addRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.24, r.width(), r.height() * 0.68), radius, radius);
    QLinearGradient gradient(front.boundingRect().topLeft(), front.boundingRect().bottomLeft());
    gradient.setColorAt(0, colorFromHex(u"8cc6fa"));
    gradient.setColorAt(1, colorFromHex(u"62aef2"));
    painter.fillPath(front, gradient);
}

// The theme icon fitted into `box` (logical pixels) at `dpr`.
QPixmap themePixmap(const QIcon& icon, const QSizeF& box, qreal dpr)
{
    // Example: a 32×24 box at ratio 2 is 64×48 device pixels, so the icon is asked for a 48-pixel
    // square.
    const QSize device(int(std::lround(box.width() * dpr)), int(std::lround(box.height() * dpr)));
    const int side = std::min(device.width(), device.height());
    if (icon.isNull() || side <= 0)
        return {};
    // Qt's lookup picks the theme's picture for this size (and makes a larger
    // one smaller); QIcon::paint would stretch it over the whole box.
    const QPixmap source = icon.pixmap(QSize(side, side), 1.0);
    if (source.isNull())
        return {};
    // A pixmap that already fits the device box along one side is kept as it is: a 48-pixel square
    // in a 64×48 box is not rescaled.
    QPixmap fitted = source.size() == source.size().scaled(device, Qt::KeepAspectRatio)
                         ? source
                         : source.scaled(device, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // With the ratio set, the pixmap's logical size is its device size divided by dpr, which
    // paintThemed uses to centre it.
    fitted.setDevicePixelRatio(dpr);
    return fitted;
}

}  // namespace

QString typeOf(const QString& path)
{
    // Following links; a pipe or a device is never opened (a read could block).
    const QFileInfo info(path);
    const QMimeDatabase types;
    // Directories get a fixed type without consulting the database.
    if (info.isDir())
        return QStringLiteral("inode/directory");
    // A regular file may be matched by its content as well as its name (MatchDefault).
    if (info.isFile())
        return types.mimeTypeForFile(info, QMimeDatabase::MatchDefault).name();
    // Qt names pipes, sockets and devices from its own stat.
    if (info.exists())
        return types.mimeTypeForFile(info, QMimeDatabase::MatchExtension).name();
    // A path that doesn't exist is typed by its name alone.
    return typeFromName(path);
}

QString typeFromName(const QString& path)
{
    // More than one character is required, so a lone "/" goes to the extension lookup.
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        return QStringLiteral("inode/directory");
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
}

QIcon themeIcon(const QString& typeName)
{
    const QMimeType type = QMimeDatabase().mimeTypeForName(typeName);
    if (!type.isValid())
        return {};
    // The names are tried in order: the type's own icon, its generic icon and, for directories,
    // the plain folder icon. The first one the theme has is used, and if none is found the result
    // is a null icon.
    QStringList names{type.iconName(), type.genericIconName()};
    if (typeName == QLatin1String("inode/directory"))
        names.append(QStringLiteral("folder"));
    for (const QString& name : names)
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    return {};
}

void paintThemed(QPainter& painter, const QIcon& icon, const QRectF& box)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The key holds the icon, the box size and the ratio, so each combination is rendered once and
    // reused while QPixmapCache keeps it.
    const QString key = QStringLiteral("tz-theme-icon/%1/%2x%3@%4")
                            .arg(icon.cacheKey())
                            .arg(box.width())
                            .arg(box.height())
                            .arg(dpr);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = themePixmap(icon, box.size(), dpr);
        QPixmapCache::insert(key, pixmap);
    }
    // On whole device pixels: a picture between them is drawn soft.
    const QSizeF shown = pixmap.deviceIndependentSize();
    // Example: at ratio 2, a position of 10.3 becomes round(20.6) / 2 = 10.5, which is a whole
    // device pixel.
    const auto snapped = [dpr](qreal at) { return std::round(at * dpr) / dpr; };
    painter.drawPixmap(QPointF(snapped(box.center().x() - shown.width() / 2),
                               snapped(box.center().y() - shown.height() / 2)),
                       pixmap);
}

qreal widthFor(bool folder, qreal height) { return height * (folder ? folderRatio : pageRatio); }

void paint(QPainter& painter, const QRectF& rect, bool folder, bool dark)
{
    // A folder takes 80% of the height the box allows at its ratio: a 40×40 box gives min(40, 32)
    // × 0.8 = 25.6 high and 32 wide. A page takes the full height.
    const qreal height = folder ? std::min(rect.height(), rect.width() / folderRatio) * 0.8 : rect.height();
    const qreal width = widthFor(folder, height);
    const QRectF area(rect.center().x() - width / 2, rect.center().y() - height / 2, width, height);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (folder)
        paintFolder(painter, area);
    else
        paintPage(painter, area.adjusted(0.5, 0.5, -0.5, -0.5), dark);
    painter.restore();
}

}  // namespace tz::FileIcon
