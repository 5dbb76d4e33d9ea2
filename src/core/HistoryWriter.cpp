#include "HistoryWriter.h"

#include "ClipCoding.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace tz {
namespace {

// A trim drops the oldest few records: a short look ahead finds where the old file goes on.
constexpr size_t lookAhead = 16;

}  // namespace

int HistoryWriter::openPrevious(const QString& path) const
{
    if (m_spans.empty() || path != m_path)
        return -1;
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0)
        return -1;
    const std::optional<HistoryFile::FileIdentity> identity = HistoryFile::identityOf(descriptor);
    if (!identity || !(*identity == m_written)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

const HistoryWriter::Span* HistoryWriter::previousSpan(const QUuid& id)
{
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

tl::expected<void, Failure> HistoryWriter::save(const QString& path, const std::vector<Clip>& clips)
{
    const int previous = openPrevious(path);
    if (previous < 0)
        m_spans.clear();
    m_next = 0;
    m_lookup.clear();

    std::vector<Span> spans;
    spans.reserve(clips.size());
    std::vector<QByteArray> encoded;  // the new records, alive until written
    std::vector<HistoryFile::Piece> pieces;
    const auto bytes = [&](QByteArrayView view) { pieces.push_back({view}); };
    // Consecutive old records are copied as one run, the commas between them included.
    qint64 runFrom = 0, runTo = 0;
    const auto flushRun = [&] {
        if (runTo > runFrom)
            pieces.push_back({{}, previous, runFrom, runTo - runFrom});
        runFrom = runTo = 0;
    };
    bytes("[");
    qint64 size = 1;
    for (size_t i = 0; i < clips.size(); ++i) {
        const qint64 offset = size + (i ? 1 : 0);
        const Span* old = previous < 0 ? nullptr : previousSpan(clips[i].id);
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
                encoded.push_back(ClipCoding::encodeClip(clips[i]));
                bytes(encoded.back());
                length = encoded.back().size();
            }
        }
        spans.push_back({clips[i].id, offset, length});
        size = offset + length;
    }
    flushRun();
    bytes("]");

    tl::expected<void, Failure> saved = HistoryFile::save(path, pieces, &m_written);
    if (previous >= 0)
        ::close(previous);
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
