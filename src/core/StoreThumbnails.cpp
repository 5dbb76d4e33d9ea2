// Store: image thumbnails. GUI thread; images are decoded on a queue of their own.
#include "Store.h"

#include "platform/MainThread.h"
#include "platform/PictureBudget.h"
#include "platform/SerialQueue.h"

#include <optional>

namespace tz {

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
        // The first image's longer side at most 480 pixels, made from the full image
        // (an embedded preview is never used).
        QImage image =
            PictureBudget(PictureBudget::thumbnail).decode(bytes, QSize(thumbnailMaxPixels, thumbnailMaxPixels)).image;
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
