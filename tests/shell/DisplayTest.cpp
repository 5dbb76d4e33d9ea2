// Screens as placement sees them: EDID identity, y-up coordinates and the
// offscreen two-display arrangement these tests run on (two-screens.json).
#include "QtPrinters.h"
#include "ShellPrinters.h"
#include "platform/DisplayIdentity.h"
#include "platform/Edid.h"
#include "platform/ReduceMotion.h"
#include "shell/DisplayConfiguration.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

namespace tz {
namespace {

// Builds a 128-byte block: an 8-byte header at offset 0, then 10 bytes from offset 8, with
// serialLow at offset 12. Varying only serialLow gives blocks that differ inside the identity
// bytes.
QByteArray edid(quint8 serialLow)
{
    QByteArray bytes(128, '\0');
    bytes.replace(0, 8, QByteArray::fromHex("00ffffffffffff00"));
    bytes.replace(8, 10, QByteArray::fromHex("10ac41a0") + QByteArray(1, char(serialLow)) + QByteArray::fromHex("0000001a1e"));
    return bytes;
}

TEST(EdidTest, IdIsAStableUuidOfTheDisplaysIdentityBytes)
{
    const auto id = Edid::displayId(edid(1));
    ASSERT_TRUE(id.has_value());
    // The id must be an uppercase UUID whose version digit is 5, the name-based form, so equal
    // bytes map to equal ids.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-5[0-9A-F]{3}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(*id)
                    .hasMatch())
        << id->toStdString();
    EXPECT_EQ(Edid::displayId(edid(1)), id);
    EXPECT_NE(Edid::displayId(edid(2)), id);
    // Bytes past the identity (timings, checksum) do not change it.
    QByteArray retimed = edid(1);
    // Byte 60 lies beyond the bytes edid() sets after the header, so the id must not change.
    retimed[60] = 'x';
    EXPECT_EQ(Edid::displayId(retimed), id);
}

TEST(EdidTest, RejectsWhatIsNotAnEdidBlock)
{
    QByteArray wrongHeader = edid(1);
    wrongHeader[0] = 1;
    EXPECT_EQ(Edid::displayId(QByteArray()), std::nullopt);
    // 127 bytes is one short of a full block and is rejected like an empty one.
    EXPECT_EQ(Edid::displayId(edid(1).left(127)), std::nullopt);
    EXPECT_EQ(Edid::displayId(wrongHeader), std::nullopt);
}

TEST(ScreenRectTest, ConvertsBetweenQtAndYUpAroundThePrimaryScreen)
{
    const QRectF primary(100, 50, 1440, 900);
    const struct {
        const char* name;
        QRectF qt;
        ScreenRect up;
    } cases[] = {
        {"primary itself", primary, {0, 0, 1440, 900}},
        {"window at the primary's top-left", {100, 50, 476, 560}, {0, 340, 476, 560}},
        {"screen below the primary", {100, 950, 800, 600}, {0, -600, 800, 600}},
        {"screen left of and above it", {-1820, -200, 1920, 1080}, {-1920, 70, 1920, 1080}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenRect::fromQt(c.qt, primary), c.up) << c.name;
        EXPECT_EQ(c.up.toQt(primary), c.qt) << c.name;
    }
    // A point has no height: (100,50) maps to x 0 and y 950-50=900, the primary's top.
    EXPECT_EQ(ScreenRect::pointFromQt(QPointF(100, 50), primary), QPointF(0, 900));
}

TEST(DisplayConfigurationCurrent, DescribesEachScreenInYUpCoordinates)
{
    ASSERT_EQ(QGuiApplication::screens().size(), 2) << "runs with two-screens.json";
    const auto screens = DisplayConfiguration::current(*DisplayIdentity::system());
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].id, QStringLiteral("output-stable-A-1440x900+0+0"));
    EXPECT_EQ(screens[0].frame, ScreenRect(0, 0, 1440, 900));
    EXPECT_EQ(screens[0].scale, 2);
    EXPECT_EQ(screens[0].pixelWidth, 2880);
    EXPECT_EQ(screens[0].pixelHeight, 1800);
    // B's top is level with A's, so in y-up it reaches 180 below A's bottom.
    EXPECT_EQ(screens[1].frame, ScreenRect(1440, -180, 1920, 1080));
    EXPECT_EQ(screens[1].visibleFrame, screens[1].frame);
    EXPECT_EQ(screens[1].pixelWidth, 1920);
    // The key must not depend on the order screens are listed in.
    EXPECT_EQ(DisplayConfiguration::key(screens), DisplayConfiguration::key({screens[1], screens[0]}));
}

TEST(ReduceMotionTest, ReadsTheDesktopsAnimationSettings)
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString kde = config + QStringLiteral("/kdeglobals");
    const QString gtk = config + QStringLiteral("/gtk-3.0/settings.ini");
    // Both files live under XDG_CONFIG_HOME, and the GTK one needs its folder made first.
    QDir().mkpath(config + QStringLiteral("/gtk-3.0"));
    const struct {
        const char* name;
        QByteArray kde;
        QByteArray gtk;
        bool on;
    } cases[] = {
        {"nothing set", {}, {}, false},
        {"KDE instant", "[KDE]\nAnimationDurationFactor=0\n", {}, true},
        {"KDE slow", "[KDE]\nAnimationDurationFactor=0.5\n", {}, false},
        {"GTK off", {}, "[Settings]\ngtk-enable-animations=false\n", true},
        {"GTK off as a number", {}, "[Settings]\ngtk-enable-animations=0\n", true},
        {"GTK on", {}, "[Settings]\ngtk-enable-animations=true\n", false},
    };
    for (const auto& c : cases) {
        // Both files are removed before each case, so no setting leaks from the previous case.
        QFile::remove(kde);
        QFile::remove(gtk);
        for (const auto& [path, bytes] : {std::pair{kde, c.kde}, std::pair{gtk, c.gtk}}) {
            QFile file(path);
            // An empty entry means the file is left absent rather than written empty.
            if (!bytes.isEmpty() && file.open(QIODevice::WriteOnly))
                file.write(bytes);
        }
        EXPECT_EQ(ReduceMotion::isOn(), c.on) << c.name;
    }
    QFile::remove(kde);
    QFile::remove(gtk);
}

}  // namespace
}  // namespace tz
