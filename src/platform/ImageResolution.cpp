/*
 * Reads the horizontal resolution in dots per inch from the header of a PNG, JPEG or TIFF, chosen
 * by signature; JPEG headers are searched for a JFIF density and otherwise an EXIF block, which is
 * parsed as TIFF. Each parser checks bounds before reading and gives none on malformed data, an
 * absent value or an unknown unit.
 */
#include "ImageResolution.h"

#include <QtEndian>

#include <cmath>

namespace tz::ImageResolution {
namespace {

constexpr double metresPerInch = 0.0254;
constexpr double centimetresPerInch = 2.54;

quint32 be32(const uchar* p) { return qFromBigEndian<quint32>(p); }
quint16 be16(const uchar* p) { return qFromBigEndian<quint16>(p); }

// Pixels per metre are whole numbers, so a resolution stated in inches comes
// back from them only when rounded: 144 dpi is stored as 5669 per metre.
std::optional<double> fromPng(QByteArrayView bytes)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.data());
    // Chunks start after the 8-byte signature; each is length, type, data and a 4-byte checksum,
    // hence the step of 12 plus length.
    qsizetype at = 8;
    while (at + 8 <= bytes.size()) {
        const quint32 length = be32(data + at);
        const QByteArrayView type = bytes.sliced(at + 4, 4);
        if (type == "IDAT" || type == "IEND")
            return std::nullopt;  // pHYs comes before the image data
        // Also guarantees the chunk's data lies within the bytes before pHYs is read.
        if (bytes.size() - at < 12 || length > quint32(bytes.size() - at - 12))
            return std::nullopt;
        if (type == "pHYs" && length >= 9) {
            const quint32 perUnit = be32(data + at + 8);
            const uchar unit = data[at + 16];
            if (unit != 1 || perUnit == 0)
                return std::nullopt;
            // Only unit 1 (per metre) converts: 2835 per metre times 0.0254 is 72.009, rounded to
            // 72 dpi.
            return std::round(perUnit * metresPerInch);
        }
        at += 12 + qsizetype(length);
    }
    return std::nullopt;
}

// A TIFF structure (a TIFF file, or the EXIF block of a JPEG) starting at `base`.
std::optional<double> fromTiff(QByteArrayView tiff)
{
    if (tiff.size() < 8)
        return std::nullopt;
    const auto* data = reinterpret_cast<const uchar*>(tiff.data());
    const bool little = data[0] == 'I' && data[1] == 'I';
    if (!little && !(data[0] == 'M' && data[1] == 'M'))
        return std::nullopt;
    const auto u16 = [&](qsizetype at) { return little ? qFromLittleEndian<quint16>(data + at) : be16(data + at); };
    const auto u32 = [&](qsizetype at) { return little ? qFromLittleEndian<quint32>(data + at) : be32(data + at); };
    const quint32 ifd = u32(4);
    // Keeps the two-byte entry count inside the buffer; tiff.size() is at least 8, so the
    // subtraction cannot wrap.
    if (ifd > quint32(tiff.size() - 2))
        return std::nullopt;
    const quint16 count = u16(ifd);
    std::optional<double> resolution;
    int unit = 2;  // inches unless stated
    for (quint16 i = 0; i < count; ++i) {
        // Entries are 12 bytes after the count: tag, type, value count, then a value or offset at
        // +8.
        const qsizetype entry = qsizetype(ifd) + 2 + 12 * qsizetype(i);
        if (entry + 12 > tiff.size())
            break;
        const quint16 tag = u16(entry);
        const quint16 type = u16(entry + 2);
        if (tag == 0x011A && type == 5) {  // XResolution, a rational
            const quint32 offset = u32(entry + 8);
            // The rational's numerator and denominator need eight bytes at the offset.
            if (offset > quint32(tiff.size() - 8))
                continue;
            const quint32 numerator = u32(offset);
            const quint32 denominator = u32(offset + 4);
            if (denominator != 0)
                resolution = double(numerator) / denominator;
        } else if (tag == 0x0128 && type == 3) {  // ResolutionUnit
            unit = u16(entry + 8);
        }
    }
    if (!resolution || unit == 1)
        return std::nullopt;
    // Unit 3 is per centimetre, so 100 per cm becomes 254 dpi; unit 1 has no absolute size and
    // gives none.
    return unit == 3 ? *resolution * centimetresPerInch : *resolution;
}

std::optional<double> fromJpeg(QByteArrayView bytes)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.data());
    // Skips the two start bytes; the loop stops at the first byte that is not a marker.
    qsizetype at = 2;
    std::optional<double> exif;
    while (at + 4 <= bytes.size() && data[at] == 0xFF) {
        const uchar marker = data[at + 1];
        if (marker == 0xDA || marker == 0xD9)
            break;  // the image data: the headers are over
        // The segment length counts its own two bytes, so the payload is length minus 2, starting
        // at at+4.
        const qsizetype length = be16(data + at + 2);
        if (length < 2 || at + 2 + length > bytes.size())
            break;
        const QByteArrayView segment = bytes.sliced(at + 4, length - 2);
        if (marker == 0xE0 && segment.size() >= 12 && segment.first(5) == QByteArrayView("JFIF\0", 5)) {
            const auto* s = reinterpret_cast<const uchar*>(segment.data());
            const uchar units = s[7];
            const quint16 density = be16(s + 8);
            // A JFIF density wins as soon as it is seen; with density 0 or another unit the scan
            // goes on and may fall back to the first EXIF block.
            if (density != 0 && units == 1)
                return double(density);
            if (density != 0 && units == 2)
                return density * centimetresPerInch;
        } else if (marker == 0xE1 && !exif && segment.size() > 6 && segment.first(6) == QByteArrayView("Exif\0\0", 6)) {
            exif = fromTiff(segment.sliced(6));
        }
        at += 2 + length;
    }
    return exif;
}

}  // namespace

std::optional<double> horizontalDpi(QByteArrayView bytes)
{
    if (bytes.size() >= 8 && bytes.first(8) == QByteArrayView("\x89PNG\r\n\x1a\n", 8))
        return fromPng(bytes);
    if (bytes.size() >= 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8)
        return fromJpeg(bytes);
    if (bytes.size() >= 4 && (bytes.first(4) == QByteArrayView("II*\0", 4) || bytes.first(4) == QByteArrayView("MM\0*", 4)))
        return fromTiff(bytes);
    return std::nullopt;
}

}  // namespace tz::ImageResolution
