#include "PictureBudget.h"

#include "platform/ImageInfo.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace tz {
namespace {

constexpr qint64 bytesPerPixel = 4;

qint64 costOf(QSize size) { return qint64(size.width()) * size.height() * bytesPerPixel; }

bool turnsSideways(QImageIOHandler::Transformations transformation)
{
    return transformation & QImageIOHandler::TransformationRotate90;
}

// Pictures that paint without a per-frame conversion; converted in place where the depth allows.
QImage paintable(QImage image)
{
    if (image.isNull())
        return image;
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return image.format() == format ? image : std::move(image).convertToFormat(format);
}

}  // namespace

std::optional<QSize> PictureBudget::declaredSize(const QByteArray& bytes)
{
    QByteArray shared = bytes;
    QBuffer buffer(&shared);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        return std::nullopt;
    return turnsSideways(reader.transformation()) ? stored.transposed() : stored;
}

PictureBudget::Picture PictureBudget::decode(const QByteArray& bytes, QSize shown)
{
    QByteArray shared = bytes;  // QBuffer wants a non-const array; the data is shared, not copied
    QBuffer buffer(&shared);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    const bool sideways = turnsSideways(reader.transformation());
    Picture picture;
    picture.pixels = stored.isValid() && !stored.isEmpty() ? (sideways ? stored.transposed() : stored) : QSize();
    QSize target = picture.pixels;
    if (target.isValid() && shown.isValid() && (shown.width() < target.width() || shown.height() < target.height()))
        target = target.scaled(shown.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // A reader that cannot decode at a reduced size decodes the whole picture first.
    const bool scalesWhileDecoding = reader.supportsOption(QImageIOHandler::ScaledSize);
    const qint64 cost = picture.pixels.isValid() ? costOf(scalesWhileDecoding ? target : picture.pixels) : 0;
    if (cost > m_remaining) {
        picture.refusal = imageRefusal(picture.pixels);
        return picture;
    }
    if (target != picture.pixels)
        reader.setScaledSize(sideways ? target.transposed() : target);
    // A header without a size still decodes only within what is left.
    const qint64 leftMiB = std::max<qint64>(m_remaining >> 20, 1);
    reader.setAllocationLimit(int(std::min<qint64>(leftMiB, imageAllocationLimitMiB)));
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > target.width() || image.height() > target.height()) && target.isValid())
        image = image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture.image = paintable(std::move(image));
    if (!picture.pixels.isValid())
        picture.pixels = picture.image.size();
    m_remaining -= picture.image.sizeInBytes();
    return picture;
}

QString PictureBudget::placeholder(QSize pixels)
{
    return QStringLiteral("[Picture too large to show: %1 × %2 pixels]").arg(pixels.width()).arg(pixels.height());
}

QString PictureBudget::imageRefusal(QSize pixels)
{
    return QStringLiteral("This image is too large to show: %1 × %2 pixels need more memory than the viewer allows.")
        .arg(pixels.width())
        .arg(pixels.height());
}

}  // namespace tz
