// Store: search, the stack and thumbnails.
#include "Store.h"

#include "platform/MainThread.h"
#include "platform/SerialQueue.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace tz {
namespace {

bool matches(const Clip& clip, const QString& query)
{
    return clip.title.contains(query, Qt::CaseInsensitive) || clip.searchableText.contains(query, Qt::CaseInsensitive)
        || clip.source.contains(query, Qt::CaseInsensitive);
}

// The first image scaled so that its longer side is at most `maxPixels`,
// decoded from the full image (an embedded preview is never used).
QImage makeThumbnail(const QByteArray& bytes, int maxPixels)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maxPixels || size.height() > maxPixels))
        reader.setScaledSize(size.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > maxPixels || image.height() > maxPixels))
        image = image.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

}  // namespace

std::vector<const Clip*> Store::visible() const
{
    std::vector<const Clip*> list;
    list.reserve(m_clips.size());
    const auto add = [&](const Clip& clip) {
        if (m_query.isEmpty() || matches(clip, m_query))
            list.push_back(&clip);
    };
    if (m_prefs.newest)
        std::for_each(m_clips.rbegin(), m_clips.rend(), add);
    else
        std::for_each(m_clips.begin(), m_clips.end(), add);
    return list;
}

std::vector<const Clip*> Store::selected() const
{
    std::vector<const Clip*> list;
    list.reserve(m_selection.ids.size());
    for (const QUuid& id : m_selection.ids)
        if (const Clip* found = clip(id))
            list.push_back(found);
    return list;
}

bool Store::compatible(const Clip& candidate) const
{
    if (m_selection.contains(candidate.id) || m_selection.ids.empty())
        return true;
    const Clip* head = clip(m_selection.ids.front());
    if (!head || !head->composable())
        return false;
    return candidate.composable();
}

void Store::toggle(const Clip& target, bool shift)
{
    // Compatibility is judged against the stack as it was before this toggle;
    // it is evaluated only for the ids the toggle visits.
    const OrderedSelection before = m_selection;
    const Clip* head = before.ids.empty() ? nullptr : clip(before.ids.front());
    const bool headComposable = head && head->composable();
    const auto isCompatible = [&](const QUuid& id) {
        if (before.ids.empty() || before.contains(id))
            return true;
        const Clip* candidate = clip(id);
        return headComposable && candidate && candidate->composable();
    };
    std::vector<QUuid> visibleIds;
    if (shift) {
        const std::vector<const Clip*> shown = visible();
        visibleIds.reserve(shown.size());
        for (const Clip* c : shown)
            visibleIds.push_back(c->id);
    }
    OrderedSelection selection = m_selection;
    selection.toggle(target.id, shift, visibleIds, isCompatible);
    setSelection(std::move(selection));
    if (onShelves)
        onShelves();
}

void Store::clearSelection()
{
    setSelection({});
    if (onShelves)
        onShelves();
}

void Store::moveSelection(const QUuid& id, int index)
{
    std::vector<QUuid> ids = m_selection.ids;
    const auto found = std::find(ids.begin(), ids.end(), id);
    if (found == ids.end())
        return;
    const int position = int(found - ids.begin());
    ids.erase(found);
    const int target = std::clamp(position < index ? index - 1 : index, 0, int(ids.size()));
    ids.insert(ids.begin() + target, id);
    OrderedSelection selection = m_selection;
    selection.ids = std::move(ids);
    setSelection(std::move(selection));
}

void Store::preview(const Clip& target)
{
    setFocus(target.id);
    if (onHistoryFocus)
        onHistoryFocus();
    if (onShelves)
        onShelves();
}

void Store::thumbnail(const Clip& target)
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
    m_work->async([this, id, bytes = *bytes] {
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
