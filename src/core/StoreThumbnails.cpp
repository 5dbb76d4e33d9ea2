// Store: image thumbnails. GUI thread; images are decoded on a queue of their own.
#include "Store.h"

#include "platform/MainThread.h"
#include "platform/SerialQueue.h"

#include <QBuffer>
#include <QImageReader>

#include <optional>

namespace tz {
namespace {

// The first image scaled so that its longer side is at most `maxPixels`,
// decoded from the full image (an embedded preview is never used) at that size
// where the format allows. None for a picture whose header declares more than
// the budget of pixels, or more than the budget of bytes for a format that
// decodes the whole picture first.
QImage makeThumbnail(const QByteArray& bytes, int maxPixels)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    const qint64 pixels = size.isValid() ? qint64(size.width()) * size.height() : 0;
    if (pixels > Store::thumbnailPixelBudget)
        return {};
    if (!reader.supportsOption(QImageIOHandler::ScaledSize) && pixels * 4 > Store::thumbnailFullDecodeBytes)
        return {};
    if (size.isValid() && (size.width() > maxPixels || size.height() > maxPixels))
        reader.setScaledSize(size.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > maxPixels || image.height() > maxPixels))
        image = image.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

}  // namespace

void Store::requestThumbnail(const Clip& target)
{
    if (m_thumbnails.contains(target.id) || m_thumbnailRequests.contains(target.id))
        return;
    std::optional<QByteArray> bytes;
    for (const Payload& payload : target.payloads)
        if ((bytes = payload.imageData()))
            break;
    if (!bytes)
        return;
    const QUuid id = target.id;
    m_thumbnailRequests.insert(id);
    m_pictures->async([this, id, bytes = *bytes] {
        QImage image = makeThumbnail(bytes, thumbnailMaxPixels);
        onMainThread(this, [this, id, image = std::move(image)] {
            m_thumbnailRequests.remove(id);
            if (image.isNull())
                return;
            if (m_thumbnails.size() >= thumbnailCacheLimit) {
                m_thumbnails.clear();
                emit thumbnailsChanged();
            }
            if (clip(id))
                setThumbnail(id, image);
        });
    });
}

}  // namespace tz
