#include "HistoryWriter.h"

#include "ClipCoding.h"

#include <QFile>
#include <QThreadPool>

#include <algorithm>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace tz {
namespace {

// A trim drops the oldest few records: a short look ahead finds where the old file goes on.
constexpr size_t lookAhead = 16;

}  // namespace

HistoryWriter::~HistoryWriter()
{
    if (m_previous >= 0)
        ::close(m_previous);
}

void HistoryWriter::openPrevious(const QString& path)
{
    closePrevious();
    m_next = 0;
    m_lookup.clear();
    if (m_spans.empty() || path != m_path) {
        m_spans.clear();
        return;
    }
    m_previous = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    const std::optional<HistoryFile::FileIdentity> identity =
        m_previous >= 0 ? HistoryFile::identityOf(m_previous) : std::nullopt;
    if (!identity || !(*identity == m_written)) {
        closePrevious();
        m_spans.clear();
    }
}

void HistoryWriter::closePrevious()
{
    if (m_previous < 0)
        return;
    // The file was replaced: its last close frees its blocks, which takes long
    // for a large history. Nothing waits for that.
    QThreadPool::globalInstance()->start([descriptor = m_previous] { ::close(descriptor); });
    m_previous = -1;
}

const HistoryWriter::Span* HistoryWriter::previousSpan(const QUuid& id)
{
    if (m_spans.empty())
        return nullptr;
    const size_t end = std::min(m_spans.size(), m_next + lookAhead);
    for (size_t i = m_next; i < end; ++i) {
        if (m_spans[i].id == id) {
            m_next = i + 1;
            return &m_spans[i];
        }
    }
    if (m_lookup.isEmpty()) {
        m_lookup.reserve(qsizetype(m_spans.size()));
        for (size_t i = 0; i < m_spans.size(); ++i)
            m_lookup.insert(m_spans[i].id, i);
    }
    const auto found = m_lookup.constFind(id);
    if (found == m_lookup.constEnd())
        return nullptr;
    m_next = found.value() + 1;
    return &m_spans[found.value()];
}

std::optional<HistoryWriter::Snapshot> HistoryWriter::snapshot(const QString& path, const std::vector<Clip>& clips,
                                                               const std::function<bool()>& stopped)
{
    openPrevious(path);
    Snapshot snapshot;
    snapshot.ids.reserve(clips.size());
    for (size_t i = 0; i < clips.size(); ++i) {
        if (stopped && stopped())
            return std::nullopt;
        snapshot.ids.push_back(clips[i].id);
        if (!previousSpan(clips[i].id))
            snapshot.fresh.push_back(clips[i]);
    }
    return snapshot;
}

void HistoryWriter::adopt(const QString& path, const HistoryFile::FileIdentity& identity,
                          const std::vector<ClipCoding::RecordSpan>& records, const std::vector<Clip>& clips,
                          const std::function<bool()>& stopped)
{
    if (!m_spans.empty() || records.empty())
        return;
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0)
        return;
    const std::optional<HistoryFile::FileIdentity> current = HistoryFile::identityOf(descriptor);
    void* const map = current && *current == identity && identity.size > 0
        ? ::mmap(nullptr, size_t(identity.size), PROT_READ, MAP_PRIVATE, descriptor, 0)
        : MAP_FAILED;
    ::close(descriptor);
    if (map == MAP_FAILED)
        return;
    const QByteArrayView file(static_cast<const char*>(map), qsizetype(identity.size));
    QHash<QUuid, const ClipCoding::RecordSpan*> byId;
    byId.reserve(qsizetype(records.size()));
    for (const ClipCoding::RecordSpan& record : records)
        if (!byId.contains(record.id))  // the first record of an id is the clip's
            byId.insert(record.id, &record);
    std::vector<Span> spans;
    spans.reserve(clips.size());
    for (size_t i = 0; i < clips.size(); ++i) {
        if (stopped && stopped()) {  // asked per clip: a picture takes long to encode
            ::munmap(map, size_t(identity.size));
            return;
        }
        const ClipCoding::RecordSpan* record = byId.value(clips[i].id);
        if (!record || record->offset < 0 || record->offset + record->length > file.size())
            continue;
        // Only a record byte for byte as the encoder writes it may be copied.
        if (ClipCoding::encodeClip(clips[i]) == file.sliced(record->offset, record->length))
            spans.push_back({clips[i].id, record->offset, record->length});
    }
    ::munmap(map, size_t(identity.size));
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.offset < b.offset; });
    m_spans = std::move(spans);
    m_path = path;
    m_written = identity;
}

tl::expected<void, Failure> HistoryWriter::save(const QString& path, const std::vector<Clip>& clips)
{
    return save(path, *snapshot(path, clips));
}

tl::expected<void, Failure> HistoryWriter::save(const QString& path, const Snapshot& snapshot)
{
    const int previous = path == m_path ? m_previous : -1;
    m_next = 0;
    std::vector<Span> spans;
    spans.reserve(snapshot.ids.size());
    std::vector<QByteArray> encoded;  // the new records, alive until written
    encoded.reserve(snapshot.fresh.size());
    std::vector<HistoryFile::Piece> pieces;
    const auto bytes = [&](QByteArrayView view) { pieces.push_back({view}); };
    // Consecutive old records are copied as one run, the commas between them included.
    qint64 runFrom = 0, runTo = 0;
    const auto flushRun = [&] {
        if (runTo > runFrom)
            pieces.push_back({{}, previous, runFrom, runTo - runFrom});
        runFrom = runTo = 0;
    };
    size_t fresh = 0;
    bytes("[");
    qint64 size = 1;
    for (size_t i = 0; i < snapshot.ids.size(); ++i) {
        const QUuid& id = snapshot.ids[i];
        const qint64 offset = size + (i ? 1 : 0);
        const Span* old = previous < 0 ? nullptr : previousSpan(id);
        qint64 length = 0;
        if (old && runTo > runFrom && old->offset == runTo + 1) {
            runTo = old->offset + old->length;
            length = old->length;
        } else {
            flushRun();
            if (i)
                bytes(",");
            if (old) {
                runFrom = old->offset;
                runTo = old->offset + old->length;
                length = old->length;
            } else {
                // The snapshot holds every clip without a record, in this order.
                if (fresh == snapshot.fresh.size() || snapshot.fresh[fresh].id != id) {
                    closePrevious();
                    m_spans.clear();
                    return failed(Failure::refused(QStringLiteral("a clip to save was missing.")));
                }
                encoded.push_back(ClipCoding::encodeClip(snapshot.fresh[fresh++]));
                bytes(encoded.back());
                length = encoded.back().size();
            }
        }
        spans.push_back({id, offset, length});
        size = offset + length;
    }
    flushRun();
    bytes("]");

    tl::expected<void, Failure> saved = HistoryFile::save(path, pieces, &m_written);
    closePrevious();
    m_lookup.clear();
    if (!saved || m_written.size != size + 1) {
        m_spans.clear();  // the next save encodes everything
        return saved;
    }
    m_path = path;
    m_spans = std::move(spans);
    return {};
}

}  // namespace tz
