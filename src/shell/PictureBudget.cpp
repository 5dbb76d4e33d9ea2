#include "PictureBudget.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace tz {
namespace {

constexpr qint64 bytesPerPixel = 4;

qint64 costOf(QSize size) { return qint64(size.width()) * size.height() * bytesPerPixel; }

// Pictures that paint without a per-frame conversion; converted in place where the depth allows.
QImage paintable(QImage image)
{
    if (image.isNull())
        return image;
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return image.format() == format ? image : std::move(image).convertToFormat(format);
}

// A reader of a picture's bytes (shared, not copied) that turns it upright.
struct UprightReader {
    explicit UprightReader(const QByteArray& picture) : bytes(picture), buffer(&bytes)
    {
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setAutoTransform(true);
    }
    bool turnsSideways() { return reader.transformation() & QImageIOHandler::TransformationRotate90; }
    // The size after orientation, from the header; invalid when it gives none.
    QSize orientedSize()
    {
        const QSize stored = reader.size();
        if (!stored.isValid() || stored.isEmpty())
            return {};
        return turnsSideways() ? stored.transposed() : stored;
    }

    QByteArray bytes;
    QBuffer buffer;
    QImageReader reader;
};

}  // namespace

std::optional<QSize> PictureBudget::declaredSize(const QByteArray& bytes)
{
    const QSize size = UprightReader(bytes).orientedSize();
    return size.isValid() ? std::optional<QSize>(size) : std::nullopt;
}

PictureBudget::Picture PictureBudget::decode(const QByteArray& bytes, QSize shown)
{
    UprightReader upright(bytes);
    QImageReader& reader = upright.reader;
    const bool sideways = upright.turnsSideways();
    Picture picture;
    picture.pixels = upright.orientedSize();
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
    // A header without a size decodes within the program's limit for one picture
    // (Qt's allocation limit is one for every reader on every thread: it is never
    // lowered here) and counts what it took.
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
