#include "PictureBudget.h"

#include <QBuffer>
#include <QImageReader>

namespace tz {
namespace {

constexpr qint64 bytesPerPixel = 4;

qint64 costOf(QSize size) { return qint64(size.width()) * size.height() * bytesPerPixel; }

// `pixels` made to fit `shown`, keeping its proportions; never larger than it is.
QSize fitted(QSize pixels, QSize shown)
{
    if (!pixels.isValid() || !shown.isValid() || (shown.width() >= pixels.width() && shown.height() >= pixels.height()))
        return pixels;
    return pixels.scaled(shown.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// Pictures that paint without a per-frame conversion; converted in place where the depth allows.
QImage paintable(QImage image)
{
    if (image.isNull())
        return image;
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return image.format() == format ? image : std::move(image).convertToFormat(format);
}

// A reader of a picture's bytes (shared, not copied), turning it upright or not.
struct PictureReader {
    PictureReader(const QByteArray& picture, bool upright) : bytes(picture), buffer(&bytes)
    {
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setAutoTransform(upright);
        sideways = upright && (reader.transformation() & QImageIOHandler::TransformationRotate90);
    }
    // The size as it is read, from the header; invalid when it gives none.
    QSize size()
    {
        const QSize stored = reader.size();
        if (!stored.isValid() || stored.isEmpty())
            return {};
        return sideways ? stored.transposed() : stored;
    }
    // The reader scales before it turns.
    void setScaledSize(QSize size) { reader.setScaledSize(sideways ? size.transposed() : size); }

    QByteArray bytes;
    QBuffer buffer;
    QImageReader reader;
    bool sideways = false;
};

}  // namespace

std::optional<QSize> PictureBudget::declaredSize(const QByteArray& bytes)
{
    const QSize size = PictureReader(bytes, true).size();
    return size.isValid() ? std::optional<QSize>(size) : std::nullopt;
}

bool PictureBudget::refuses(QSize pixels, QSize target, bool scalesWhileReading) const
{
    if (!pixels.isValid())
        return false;
    if (m_policy.mostPixels > 0 && qint64(pixels.width()) * pixels.height() > m_policy.mostPixels)
        return true;
    // A reader that cannot decode at a reduced size decodes the whole picture first.
    return costOf(scalesWhileReading ? target : pixels) > m_remaining;
}

PictureBudget::Picture PictureBudget::decode(const QByteArray& bytes, QSize shown)
{
    PictureReader source(bytes, m_policy.upright);
    Picture picture;
    picture.pixels = source.size();
    const QSize target = fitted(picture.pixels, shown);
    if (refuses(picture.pixels, target, source.reader.supportsOption(QImageIOHandler::ScaledSize))) {
        picture.refused = true;
        return picture;
    }
    if (target != picture.pixels)
        source.setScaledSize(target);
    // A header without a size decodes within Qt's limit for one picture and
    // counts what it took; a reader that ignores the scaled size is scaled after.
    QImage image = source.reader.read();
    if (const QSize fit = fitted(image.size(), target.isValid() ? target : shown); !image.isNull() && fit != image.size())
        image = image.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture.image = m_policy.paintable ? paintable(std::move(image)) : std::move(image);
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
