/*
 * Tests ImageInfo's type detection and header reading on images in six formats, each encoded at
 * one fixed size; the GIF is built by hand because Qt cannot write it. Reading must give the type,
 * the pixel size and the orientation. It must give nothing for truncated headers, for noise behind
 * valid signatures, and for HEIC, which is only detected.
 */
#include "QtPrinters.h"
#include "TestImages.h"

#include "platform/ImageInfo.h"
#include "platform/TypeIdentifier.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <vector>

namespace tz {
namespace {

// Width and height differ, so a swapped pair fails the size checks.
const QSize stored(37, 23);

// Qt reads GIF but cannot write it: a one-colour GIF made by hand. Every LZW run
// is a clear code and at most two pixels, so the codes stay 3 bits wide.
QByteArray handMadeGif(QSize size)
{
    constexpr int clear = 4, end = 5;
    const int pixels = size.width() * size.height();
    std::vector<int> codes;
    // 37 by 23 is 851 pixels: 425 pairs give 3 codes each and the odd last pixel gives 2, so with
    // the end code there are 1278 codes.
    for (int i = 0; i < pixels; i += 2) {
        codes.insert(codes.end(), {clear, 0});
        if (i + 1 < pixels)
            codes.push_back(0);
    }
    codes.push_back(end);
    QByteArray packed;
    quint32 bits = 0;
    int count = 0;
    // Packs the 3-bit codes least significant bit first: 1278 codes are 3834 bits, which fill 479
    // bytes and leave 2 bits for a final byte, 480 bytes in all.
    for (const int code : codes) {
        bits |= quint32(code) << count;
        for (count += 3; count >= 8; count -= 8, bits >>= 8)
            packed += char(bits & 0xff);
    }
    if (count > 0)
        packed += char(bits & 0xff);

    QByteArray gif("GIF89a");
    // Appends a 16-bit value low byte first.
    const auto le16 = [&gif](int value) { gif += char(value & 0xff); gif += char(value >> 8); };
    le16(size.width());
    le16(size.height());
    gif += QByteArray("\x80\0\0" "\xff\0\0" "\0\0\0", 9);  // a global table of two colours
    gif += ',';
    le16(0);
    le16(0);
    le16(size.width());
    le16(size.height());
    gif += QByteArray("\0\x02", 2);  // no local table; minimum code size 2
    // Splits the data into sub-blocks of at most 255 bytes, each led by its length: 480 bytes
    // become blocks of 255 and 225.
    for (qsizetype i = 0; i < packed.size(); i += 255) {
        const QByteArray block = packed.mid(i, 255);
        gif += char(block.size()) + block;
    }
    // A zero-length block ends the image data, and ; ends the file.
    gif += QByteArray("\0;", 2);
    return gif;
}

// GIF comes from the hand-made encoder and ignores transformation; the other formats encode a
// filled 37 by 23 RGB32 image.
QByteArray encoded(const char* format, QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone)
{
    if (qstrcmp(format, "gif") == 0)
        return handMadeGif(stored);
    QImage image(stored, QImage::Format_RGB32);
    image.fill(QColor(200, 80, 20));
    return TestImages::encoded(image, format, transformation);
}

// An Exif APP1 segment holding only an orientation tag, put right after the start marker.
QByteArray withExifOrientation(const QByteArray& jpeg, char orientation)
{
    const QByteArray exif = QByteArray("Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0", 25) + orientation
        + QByteArray(6, '\0');
    // The segment length counts its own two bytes: 32 bytes of Exif data give 34.
    const int length = int(exif.size()) + 2;
    // The segment goes after the first two bytes, the JPEG start marker, with its length written
    // high byte first.
    return jpeg.left(2) + "\xff\xe1" + char(length >> 8) + char(length & 0xff) + exif + jpeg.mid(2);
}

struct Format {
    const char* name;
    QString type;
};

const Format formats[] = {{"png", Type::png}, {"jpeg", Type::jpeg}, {"tiff", Type::tiff},
                          {"gif", Type::gif}, {"webp", Type::webp}, {"bmp", Type::bmp}};

TEST(ImageInfoTest, ReadsTypeAndSizeOfEveryFormat)
{
    for (const Format& f : formats) {
        const QByteArray bytes = encoded(f.name);
        // Qt must decode the bytes first, so a failure below points at ImageInfo and not at the
        // encoding.
        ASSERT_FALSE(QImage::fromData(bytes).isNull()) << f.name << ": no valid encoding";
        EXPECT_EQ(ImageInfo::detectType(bytes), f.type) << f.name;
        const std::optional<ImageInfo> info = ImageInfo::read(bytes);
        ASSERT_TRUE(info) << f.name;
        EXPECT_EQ(info->typeIdentifier, f.type) << f.name;
        EXPECT_EQ(info->pixelSize, stored) << f.name;
        EXPECT_EQ(info->orientation, QImageIOHandler::TransformationNone) << f.name;
    }
}

TEST(ImageInfoTest, HeaderCutShortReadsNothing)
{
    for (const Format& f : formats)
        for (const qsizetype length : {0, 3, 8, 12})
            EXPECT_FALSE(ImageInfo::read(encoded(f.name).left(length))) << f.name << " cut to " << length;
    // 20 bytes keep the PNG signature and the header chunk's length, type and width, but stop
    // before the height.
    EXPECT_FALSE(ImageInfo::read(encoded("png").left(20))) << "PNG cut inside its header chunk";
}

TEST(ImageInfoTest, GarbageReadsNothing)
{
    // A fixed seed gives the same noise on every run.
    QRandomGenerator random(7);
    QByteArray noise(4096, '\0');
    for (char& c : noise)
        c = char(random.bounded(256));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"noise", noise},
        {"PNG signature then noise", QByteArray("\x89PNG\r\n\x1a\n") + noise},
        {"JPEG marker then noise", QByteArray("\xff\xd8\xff") + noise},
        {"GIF signature then noise", QByteArray("GIF89a") + noise.left(3) + QByteArray(2, '\0') + noise},
        {"TIFF header then noise", QByteArray("II*\0", 4) + noise},
        {"text", "just some text that is long enough to be sniffed"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ImageInfo::read(c.bytes)) << c.name;
}

TEST(ImageInfoTest, KnowsFormatsItCannotRead)
{
    // An ftyp box naming heic: detectType must know it, but read must give nothing.
    const QByteArray heic = QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24);
    EXPECT_EQ(ImageInfo::detectType(heic), Type::heic);
    EXPECT_FALSE(ImageInfo::read(heic));
}

TEST(ImageInfoTest, ReadsOrientationWithoutApplyingIt)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"TIFF", encoded("tiff", QImageIOHandler::TransformationRotate90)},
        {"JPEG", withExifOrientation(encoded("jpeg"), 6)},
    };
    // Orientation is reported as stored, while pixelSize stays at 37 by 23 and is not swapped.
    for (const auto& c : cases) {
        const std::optional<ImageInfo> info = ImageInfo::read(c.bytes);
        ASSERT_TRUE(info) << c.name;
        EXPECT_EQ(info->orientation, QImageIOHandler::TransformationRotate90) << c.name;
        EXPECT_EQ(info->pixelSize, stored) << c.name;
    }
}

}  // namespace
}  // namespace tz
