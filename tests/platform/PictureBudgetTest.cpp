/*
 * Checks how PictureBudget decodes encoded pictures under an owner's Policy. It decodes at the
 * size shown but never above the picture's own size, spends a byte budget on what it keeps, and
 * refuses a picture when the budget or the pixel limit is exceeded. It reports the stored pixel
 * size even when it refuses, and only the viewer policy turns EXIF-style orientation upright.
 */
#include "QtPrinters.h"
#include "TestImages.h"

#include "platform/PictureBudget.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

namespace tz {
namespace {

QByteArray png(QSize size) { return TestImages::filled(size, Qt::darkCyan, "png"); }

// Copies the bytes because QBuffer needs a mutable array. Whether the reader can scale while
// decoding decides how much a decode costs in the second test.
bool scalesWhileReading(const QByteArray& bytes)
{
    QByteArray shared = bytes;
    QBuffer buffer(&shared);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).supportsOption(QImageIOHandler::ScaledSize);
}

// Takes the policy by value and changes only its byte budget.
PictureBudget::Policy withBytes(PictureBudget::Policy policy, qint64 bytes)
{
    policy.bytes = bytes;
    return policy;
}

TEST(PictureBudgetTest, PicturesAreDecodedAtTheSizeShownWhileTheBudgetLasts)
{
    const QByteArray wide = png(QSize(400, 200));
    // A full decode at 4 bytes per pixel: 400 × 200 × 4 = 320000 bytes.
    const qint64 one = qint64(400) * 200 * 4;
    // The budget is 660000: the 100×50 step spends 20000, the next two spend 320000 each, and the
    // fourth finds nothing left.
    PictureBudget budget(withBytes(PictureBudget::viewer, 2 * one + 100 * 50 * 4));
    const struct {
        const char* name;
        QSize shown;
        QSize decoded;  // 0 × 0: refused
    } steps[] = {
        {"shown smaller: decoded smaller, proportions kept", QSize(100, 100), QSize(100, 50)},
        {"shown larger: never above its own size", QSize(1000, 1000), QSize(400, 200)},
        {"at its own size", QSize(), QSize(400, 200)},
        {"the budget is spent", QSize(), QSize(0, 0)},
    };
    const int qtLimit = QImageReader::allocationLimit();
    for (const auto& step : steps) {
        const PictureBudget::Picture picture = budget.decode(wide, step.shown);
        // Qt's limit holds for every reader on every thread: the view never lowers it.
        EXPECT_EQ(QImageReader::allocationLimit(), qtLimit) << step.name;
        EXPECT_EQ(picture.image.size(), step.decoded) << step.name;
        EXPECT_EQ(picture.refused, step.decoded.isEmpty()) << step.name;
        // pixels is the stored size even for a refused picture.
        EXPECT_EQ(picture.pixels, QSize(400, 200)) << step.name;
    }
}

TEST(PictureBudgetTest, APictureCostsWhatItsReaderDecodesAndPassesNoPixelLimit)
{
    const QByteArray scaling = png(QSize(400, 200));
    const QByteArray whole = TestImages::filled(QSize(400, 200), Qt::darkCyan, "bmp");
    ASSERT_TRUE(scalesWhileReading(scaling));
    ASSERT_FALSE(scalesWhileReading(whole));
    // 100 × 50 × 4 = 20000 for the shown size, against 320000 for a whole decode.
    const qint64 shownBytes = 100 * 50 * 4;
    const qint64 wholeBytes = 400 * 200 * 4;
    const qint64 pixels = 400 * 200;
    const struct {
        const char* name;
        QByteArray bytes;
        qint64 budget;
        qint64 mostPixels;
        QSize decoded;  // 0 × 0: refused
    } cases[] = {
        {"scaled while read: costs the size shown", scaling, shownBytes, 0, QSize(100, 50)},
        {"read whole: costs its own size", whole, shownBytes, 0, QSize(0, 0)},
        {"read whole within the budget, then scaled", whole, wholeBytes, 0, QSize(100, 50)},
        {"more pixels than the owner takes, though it scales", scaling, wholeBytes, pixels - 1, QSize(0, 0)},
        {"as many pixels as the owner takes", scaling, wholeBytes, pixels, QSize(100, 50)},
    };
    for (const auto& c : cases) {
        // The BMP reader cannot scale, so it costs 320000 up front and is refused within 20000.
        // With 400 × 200 = 80000 pixels, a limit of 79999 refuses even the scaling PNG.
        PictureBudget budget({c.budget, c.mostPixels, false, false});
        const PictureBudget::Picture picture = budget.decode(c.bytes, QSize(100, 100));
        EXPECT_EQ(picture.image.size(), c.decoded) << c.name;
        EXPECT_EQ(picture.refused, c.decoded.isEmpty()) << c.name;
        EXPECT_EQ(picture.pixels, QSize(400, 200)) << c.name;
        // A refused picture has an empty image, so it leaves the whole budget.
        EXPECT_EQ(budget.remaining(), c.budget - picture.image.sizeInBytes()) << c.name << ": what it keeps is spent";
    }
}

TEST(PictureBudgetTest, OnlyTheViewerTurnsPicturesUpright)
{
    QImage stored(QSize(300, 200), QImage::Format_ARGB32);
    stored.fill(QColor(200, 80, 20, 128));
    // Stored as 300×200 with a 90° rotation, so the picture is 200×300 upright.
    const QByteArray sideways = TestImages::encoded(stored, "tiff", QImageIOHandler::TransformationRotate90);
    const struct {
        const char* name;
        PictureBudget::Policy policy;
        QSize pixels;
        QSize shownSmaller;
    } owners[] = {
        {"thumbnail", PictureBudget::thumbnail, QSize(300, 200), QSize(100, 66)},
        {"shelf", PictureBudget::shelf, QSize(300, 200), QSize(100, 66)},
        {"viewer", PictureBudget::viewer, QSize(200, 300), QSize(66, 100)},
    };
    for (const auto& owner : owners) {
        const PictureBudget::Picture whole = PictureBudget(owner.policy).decode(sideways);
        EXPECT_EQ(whole.pixels, owner.pixels) << owner.name;
        EXPECT_EQ(whole.image.size(), owner.pixels) << owner.name;
        // Scaling to 100×100 gives 100×66 (200 × 100 / 300, truncated). The viewer rotates that
        // result into 66×100.
        EXPECT_EQ(PictureBudget(owner.policy).decode(sideways, QSize(100, 100)).image.size(), owner.shownSmaller)
            << owner.name << ": scaled before it is turned";
    }
    // declaredSize reports the upright size whatever the policy.
    EXPECT_EQ(PictureBudget::declaredSize(sideways), QSize(200, 300));
    EXPECT_EQ(PictureBudget(PictureBudget::viewer).decode(sideways).image.format(), QImage::Format_ARGB32_Premultiplied)
        << "the viewer paints its pictures at every zoom step";
}

}  // namespace
}  // namespace tz
