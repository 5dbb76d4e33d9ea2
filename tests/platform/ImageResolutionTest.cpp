/*
 * Checks that ImageResolution::horizontalDpi reports the horizontal resolution a PNG, JPEG (JFIF
 * or EXIF) or TIFF states, and gives nothing when no unit is stated, a value is unusable or the
 * bytes are damaged. The helpers build the inputs: Qt-encoded images carrying dots per metre, a
 * hand-built one-directory TIFF, and that TIFF wrapped in a JPEG APP1 segment. The second test
 * feeds every prefix of three samples to check that parsing stays inside the bytes.
 */
#include "TestImages.h"
#include "platform/ImageResolution.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <optional>

namespace tz {
namespace {

// Qt stores resolution per metre, so dpi is perMetre × 0.0254. For example, 5669 gives about
// 143.99, and the case table expects 144.
QByteArray withDotsPerMetre(int perMetre, const char* format)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.setDotsPerMeterX(perMetre);
    image.setDotsPerMeterY(perMetre);
    return TestImages::encoded(image, format);
}

// A little-endian TIFF header whose first directory holds XResolution = n/d and ResolutionUnit.
QByteArray tiff(quint32 numerator, quint32 denominator, quint16 unit)
{
    QByteArray bytes("II*\0", 4);
    const auto u16 = [&](quint16 v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
    const auto u32 = [&](quint32 v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    // The first directory starts at offset 8, right after the header, and holds two entries.
    u32(8);
    u16(2);
    // The XResolution value is one RATIONAL (type 5), too big to sit inline, so it is stored at
    // offset 38: 8 header bytes, a 2-byte entry count, two 12-byte entries and a 4-byte
    // next-directory offset.
    u16(0x011A), u16(5), u32(1), u32(8 + 2 + 24 + 4);
    // ResolutionUnit is one SHORT (type 3), stored inline and padded to four bytes with a zero.
    u16(0x0128), u16(3), u32(1), u16(unit), u16(0);
    // A next-directory offset of 0 ends the chain, so the rational follows at offset 38.
    u32(0);
    u32(numerator), u32(denominator);
    return bytes;
}

QByteArray jpegWithExif(const QByteArray& tiffBytes)
{
    QByteArray segment = QByteArray("Exif\0\0", 6) + tiffBytes;
    QByteArray bytes("\xFF\xD8\xFF\xE1", 4);
    // A JPEG segment length is big-endian and counts its own two bytes but not the marker. The
    // bytes are SOI, APP1 with "Exif\0\0", then EOI.
    const quint16 length = qToBigEndian<quint16>(quint16(segment.size() + 2));
    bytes.append(reinterpret_cast<const char*>(&length), 2);
    return bytes + segment + QByteArray("\xFF\xD9", 2);
}

TEST(ImageResolutionTest, ReadsWhatTheFileStates)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<double> dpi;
    };
    // The centimetre case shows the conversion: 100 per cm × 2.54 = 254. 301/2 gives 150.5. Unit 1
    // and a zero denominator both yield no value.
    const Case cases[] = {
        {"PNG at 144 dpi (5669 per metre)", withDotsPerMetre(5669, "png"), 144},
        {"PNG at 72 dpi", withDotsPerMetre(2835, "png"), 72},
        {"JPEG JFIF at 300 dpi", withDotsPerMetre(11811, "jpeg"), 300},
        {"EXIF in inches", jpegWithExif(tiff(72, 1, 2)), 72},
        {"EXIF in centimetres", jpegWithExif(tiff(100, 1, 3)), 254},
        {"EXIF without a unit", jpegWithExif(tiff(300, 1, 1)), std::nullopt},
        {"EXIF with a zero denominator", jpegWithExif(tiff(300, 0, 2)), std::nullopt},
        {"TIFF at 150.5 dpi", tiff(301, 2, 2), 150.5},
        {"a BMP is not asked", TestImages::filled({4, 4}, Qt::blue, "bmp"), std::nullopt},
        {"a truncated PNG", withDotsPerMetre(5669, "png").left(40), std::nullopt},
        {"a TIFF whose directory points past the end", QByteArray("II*\0\xff\xff\xff\x7f", 8), std::nullopt},
        {"no image", QByteArray("hello"), std::nullopt},
        {"nothing", QByteArray(), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> dpi = ImageResolution::horizontalDpi(c.bytes);
        EXPECT_EQ(dpi, c.dpi) << c.name;
    }
}

TEST(ImageResolutionTest, CutsAtEveryLengthWithoutReadingPastTheEnd)
{
    // Only the absence of out-of-bounds reads is checked here; the results of the cut reads are
    // ignored.
    for (const QByteArray& whole : {withDotsPerMetre(5669, "png"), jpegWithExif(tiff(72, 1, 2)), tiff(72, 1, 2)})
        for (qsizetype n = 0; n < whole.size(); ++n) {
            const QByteArray cut = whole.left(n);  // a copy of its own, so a read past it is caught by the sanitizer
            ImageResolution::horizontalDpi(cut);
        }
}

}  // namespace
}  // namespace tz
