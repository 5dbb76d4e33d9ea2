#include "QtPrinters.h"
#include "core/ClipCoding.h"
#include "interface/ColorHex.h"
#include "settings/AppearanceMiniature.h"
#include "settings/SettingsColors.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace tz {
namespace {

// Colours within a step or two of antialiasing and gradient tables.
bool near(const QColor& a, const QColor& b)
{
    constexpr int tolerance = 3;
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

QImage drawn(QSize size, const std::function<void(QPainter&)>& draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter);
    return image;
}

TEST(AppearanceMiniatureTest, FrontWindowPaintHasAHardEdgeAtFortyEightPercent)
{
    const QColor light = colorFromHex(u"f5f5f5"), dark = colorFromHex(u"242424");
    struct Case {
        const char* appearance;
        QColor left, right;
    };
    const Case cases[] = {
        {"light", light, light},
        {"dark", dark, dark},
        {"system", light, dark},
    };
    for (const Case& c : cases) {
        const QRectF rect(0, 0, 200, 10);
        const QImage image = drawn(QSize(200, 10), [&](QPainter& painter) {
            painter.fillRect(rect, AppearanceMiniature::windowPaint(ClipCoding::appearanceNamed(QLatin1String(c.appearance)), rect));
        });
        // 48 % of 200 is 96: the pixel left of it is all left colour, the one right of it all right colour.
        for (const int x : {0, 94})
            EXPECT_EQ(image.pixelColor(x, 5), c.left) << c.appearance << " at " << x;
        for (const int x : {97, 199})
            EXPECT_EQ(image.pixelColor(x, 5), c.right) << c.appearance << " at " << x;
    }
}

TEST(AppearanceMiniatureTest, DesktopAndWindowsFollowTheAppearance)
{
    // A well's share of the 245-point row: three wells with 14 between them.
    constexpr int width = 72;
    const QRectF rect(0, 0, width, AppearanceMiniature::height);
    struct Case {
        const char* appearance;
        QColor desktopLeft, desktopRight, backWindow, frontLeft, frontRight;
    };
    const QColor light = colorFromHex(u"f5f5f5"), dark = colorFromHex(u"242424");
    const Case cases[] = {
        {"system", colorFromHex(u"81c8df"), colorFromHex(u"161a5c"), colorFromHex(u"d4eeff"), light, dark},
        {"light", {}, {}, colorFromHex(u"d4eeff"), light, light},
        {"dark", {}, {}, colorFromHex(u"43457b"), dark, dark},
    };
    for (const Case& c : cases) {
        const QImage image = drawn(rect.size().toSize(), [&](QPainter& painter) {
            AppearanceMiniature::paint(painter, rect, ClipCoding::appearanceNamed(QLatin1String(c.appearance)), false);
        });
        if (c.desktopLeft.isValid()) {
            EXPECT_PRED2(near, image.pixelColor(12, 8), c.desktopLeft) << c.appearance;
            EXPECT_PRED2(near, image.pixelColor(width - 6, 8), c.desktopRight) << c.appearance;
        }
        // The back window spans x 2..42, y 16..39 with a blue strip on top.
        EXPECT_PRED2(near, image.pixelColor(20, 32), c.backWindow) << c.appearance;
        EXPECT_PRED2(near, image.pixelColor(20, 22),
                     SettingsColors::systemBlue(false))
            << c.appearance;
        // The front window starts at x 18, y 37 and runs past the clip; its edge is at 18 + 28.8.
        EXPECT_PRED2(near, image.pixelColor(30, 56), c.frontLeft) << c.appearance;
        EXPECT_PRED2(near, image.pixelColor(60, 56), c.frontRight) << c.appearance;
        EXPECT_PRED2(near, image.pixelColor(27, 46),
                     SettingsColors::systemRed(false))
            << c.appearance;
        // Rounded corners: nothing but shadow at the very corner.
        EXPECT_LT(image.pixelColor(0, 0).alpha(), 64) << c.appearance;
    }
}

TEST(AppearanceMiniatureTest, SwatchCarriesAWhitePlate)
{
    const QRectF rect(0, 0, 110, AppearanceMiniature::swatchHeight);
    const QColor swatch = colorFromHex(u"b5a18c");
    const QImage image = drawn(rect.size().toSize(), [&](QPainter& painter) {
        AppearanceMiniature::paintSwatch(painter, rect, swatch);
    });
    EXPECT_EQ(image.pixelColor(8, 26), swatch);
    // White at 0.75 over the swatch (and over the plate's own faint shadow): much lighter.
    const auto lighter = [&](QPoint at) {
        const QColor c = image.pixelColor(at);
        return c.red() > swatch.red() + 30 && c.green() > swatch.green() + 30 && c.blue() > swatch.blue() + 30;
    };
    EXPECT_TRUE(lighter({55, 26}));
    // The plate is 52 wide, centred: it starts at x 29.
    EXPECT_TRUE(lighter({31, 26}));
    EXPECT_FALSE(lighter({26, 26}));
}

}  // namespace
}  // namespace tz
