/*
 * Identifies image formats by their leading bytes and reads dimensions and orientation through
 * QImageReader without decoding pixels; read() accepts only content that detectType() recognises.
 */
#include "ImageInfo.h"

#include "TypeIdentifier.h"

#include <QBuffer>
#include <QImageReader>

#include <cstring>

namespace tz {
namespace {

bool startsWith(const QByteArray& bytes, const char* magic, qsizetype length, qsizetype offset = 0)
{
    // The length check comes first, so short input never reads past the end; an offset lets a
    // signature be matched inside the header.
    return bytes.size() >= offset + length && std::memcmp(bytes.constData() + offset, magic, size_t(length)) == 0;
}

}  // namespace

std::optional<QString> ImageInfo::detectType(const QByteArray& bytes)
{
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n", 8))
        return Type::png;
    if (startsWith(bytes, "\xff\xd8\xff", 3))
        return Type::jpeg;
    if (startsWith(bytes, "II*\0", 4) || startsWith(bytes, "MM\0*", 4))
        return Type::tiff;
    if (startsWith(bytes, "GIF87a", 6) || startsWith(bytes, "GIF89a", 6))
        return Type::gif;
    if (startsWith(bytes, "RIFF", 4) && startsWith(bytes, "WEBP", 4, 8))
        return Type::webp;
    if (startsWith(bytes, "BM", 2) && bytes.size() >= 26)
        return Type::bmp;
    // The brand sits right after the box type, at bytes 8 to 11; an unrecognised brand falls
    // through to the checks below.
    if (startsWith(bytes, "ftyp", 4, 4) && bytes.size() >= 12) {
        const QByteArray brand = bytes.mid(8, 4);
        if (brand == "heic" || brand == "heix" || brand == "hevc" || brand == "heim" || brand == "heis")
            return Type::heic;
        if (brand == "mif1" || brand == "msf1")
            return QStringLiteral("public.heif");
        if (brand == "avif" || brand == "avis")
            return QStringLiteral("public.avif");
    }
    if (startsWith(bytes, "\0\0\1\0", 4) && bytes.size() >= 22)
        return QStringLiteral("com.microsoft.ico");
    if (startsWith(bytes, "icns", 4))
        return QStringLiteral("com.apple.icns");
    if (startsWith(bytes, "8BPS", 4))
        return QStringLiteral("com.adobe.photoshop-image");
    return std::nullopt;
}

std::optional<ImageInfo> ImageInfo::read(const QByteArray& bytes)
{
    // Content the sniffer does not know is rejected even if Qt could decode it.
    const std::optional<QString> type = detectType(bytes);
    if (!type)
        return std::nullopt;
    QByteArray copy = bytes;  // shares the data; QBuffer needs a non-const array
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    // Without auto-transform, size() is the stored size and transformation() is reported apart as
    // the orientation.
    reader.setAutoTransform(false);
    if (!reader.canRead())
        return std::nullopt;
    const QSize size = reader.size();
    // A header that yields no size, or a zero width or height, counts as unreadable.
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    return ImageInfo{*type, size, reader.transformation()};
}

}  // namespace tz
