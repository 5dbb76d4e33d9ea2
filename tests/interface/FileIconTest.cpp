#include "QtPrinters.h"
#include "interface/FileIcon.h"
#include "interface/IconTheme.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

namespace tz {
namespace {

// The box of the pixels at least half opaque; null when there are none.
QRect opaqueBox(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int left = argb.width(), top = argb.height(), right = -1, bottom = -1;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) < 128)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Each type's theme icon, drawn into the boxes the previews give it (the shelf's
// full-width row, the viewer's square, the viewer's folder row) at scale 1 and 2,
// keeps the shape of the picture the theme has for that size, as large as
// fits, centred: never stretched to the box.
TEST(FileIconTest, ThemeIconsKeepTheirShapeCentredInTheirBox)
{
    IconTheme::useInstalledWhenNoneConfigured();
    const char* const types[] = {"inode/directory", "application/pdf", "text/plain", "application/x-shellscript"};
    const QSizeF boxes[] = {{193, 70}, {48, 48}, {360, 70}};
    for (const char* type : types) {
        const QIcon icon = FileIcon::themeIcon(QLatin1String(type));
        if (icon.isNull())
            GTEST_SKIP() << "the icon theme " << QIcon::themeName().toStdString() << " has no icon for " << type;
        for (const QSizeF& box : boxes) {
            for (const qreal dpr : {1.0, 2.0}) {
                const QSize device = (box * dpr).toSize();
                const int side = std::min(device.width(), device.height());
                const QImage reference = icon.pixmap(QSize(side, side), 1.0).toImage();
                const QRect shape = opaqueBox(reference);
                ASSERT_FALSE(shape.isNull()) << type;
                QImage drawn(device, QImage::Format_ARGB32_Premultiplied);
                drawn.setDevicePixelRatio(dpr);
                drawn.fill(Qt::transparent);
                {
                    QPainter painter(&drawn);
                    FileIcon::paintThemed(painter, icon, QRectF(QPointF(), box));
                }
                // Where the theme's picture lands when fitted and centred.
                const QSize canvas = reference.size().scaled(device, Qt::KeepAspectRatio);
                const qreal k = qreal(canvas.width()) / reference.width();
                const QPointF origin((device.width() - canvas.width()) / 2.0, (device.height() - canvas.height()) / 2.0);
                const QRectF expected(origin + QPointF(shape.left(), shape.top()) * k,
                                      QSizeF(shape.width(), shape.height()) * k);
                const QRect found = opaqueBox(drawn);
                const auto where = [&] {
                    return QStringLiteral("%1 in %2x%3 at %4: drawn %5,%6 %7x%8, expected %9,%10 %11x%12")
                        .arg(QLatin1String(type)).arg(box.width()).arg(box.height()).arg(dpr)
                        .arg(found.x()).arg(found.y()).arg(found.width()).arg(found.height())
                        .arg(expected.x()).arg(expected.y()).arg(expected.width()).arg(expected.height())
                        .toStdString();
                };
                EXPECT_NEAR(found.left(), expected.left(), 2) << where();
                EXPECT_NEAR(found.top(), expected.top(), 2) << where();
                EXPECT_NEAR(found.left() + found.width(), expected.right(), 2) << where();
                EXPECT_NEAR(found.top() + found.height(), expected.bottom(), 2) << where();
            }
        }
    }
}

}  // namespace
}  // namespace tz
