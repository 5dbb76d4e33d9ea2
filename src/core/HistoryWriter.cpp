#include "HistoryWriter.h"

#include <QFile>
#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace tz {
namespace {

int openForReading(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
}

// A record as the encoder writes the clip it holds; none when it holds no clip.
std::optional<QByteArray> reencoded(QByteArrayView record, QByteArray& buffer)
{
    buffer.clear();
    buffer.append('[').append(record).append(']');
    std::optional<std::vector<Clip>> clips =
        ClipCoding::decodeCompactClips(std::string_view(buffer.constData(), size_t(buffer.size())));
    if (!clips)
        clips = ClipCoding::decodeClips(buffer);
    if (!clips || clips->size() != 1)
        return std::nullopt;
    return ClipCoding::encodeClip(clips->front());
}

// The file a writer keeps open, mapped while a save reads records from it.
class Mapped {
public:
    Mapped(int descriptor, qint64 size)
        : m_size(size),
          m_map(size > 0 ? ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, descriptor, 0) : MAP_FAILED)
    {
    }
    Mapped(const Mapped&) = delete;
    Mapped& operator=(const Mapped&) = delete;
    ~Mapped()
    {
        if (m_map != MAP_FAILED)
            ::munmap(m_map, size_t(m_size));
    }
    bool isOpen() const { return m_map != MAP_FAILED; }
    QByteArrayView bytes() const { return {static_cast<const char*>(m_map), qsizetype(m_size)}; }

private:
    qint64 m_size;
    void* m_map;
};

}  // namespace

class HistoryWriter::Pages {
public:
    Pages() = default;
    Pages(const Pages&) = delete;
    Pages& operator=(const Pages&) = delete;
    ~Pages()
    {
        for (const auto& [block, size] : m_blocks)
            ::munmap(block, size);
    }

    // A copy of `prefix` and `bytes` together that lasts as long as this. Copies kept
    // one after the other lie one after the other, mostly.
    QByteArrayView keep(QByteArrayView prefix, QByteArrayView bytes)
    {
        const size_t length = size_t(prefix.size() + bytes.size());
        if (length > m_free) {
            const size_t size = std::max<size_t>(length, blockSize);
            void* const block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (block == MAP_FAILED)
                qBadAlloc();  // as a QByteArray that cannot grow
            m_blocks.emplace_back(block, size);
            m_next = static_cast<char*>(block);
            m_free = size;
        }
        // An empty view may have no data at all, which memcpy must not be given.
        if (!prefix.isEmpty())
            std::memcpy(m_next, prefix.data(), size_t(prefix.size()));
        if (!bytes.isEmpty())
            std::memcpy(m_next + prefix.size(), bytes.data(), size_t(bytes.size()));
        const QByteArrayView kept(m_next, qsizetype(length));
        m_next += length;
        m_free -= length;
        return kept;
    }

private:
    static constexpr size_t blockSize = size_t(1) << 20;
    std::vector<std::pair<void*, size_t>> m_blocks;
    char* m_next = nullptr;
    size_t m_free = 0;
};

HistoryWriter::HistoryWriter() = default;

HistoryWriter::~HistoryWriter()
{
    if (m_previous >= 0)
        ::close(m_previous);
}

void HistoryWriter::append(const Clip& clip)
{
    if (!m_pages)
        m_pages = std::make_unique<Pages>();
    m_fresh.insert(clip.id, m_pages->keep({}, ClipCoding::encodeClip(clip)));
    m_records.push_back({clip.id, -1, 0});
}

void HistoryWriter::remove(const QSet<QUuid>& ids)
{
    // Trimming removes the oldest: they go from the front, the rest stays in place.
    qsizetype removed = 0;
    while (!m_records.empty() && ids.contains(m_records.front().id)) {
        m_fresh.remove(m_records.front().id);
        m_records.pop_front();
        ++removed;
    }
    if (removed == ids.size())
        return;
    std::erase_if(m_records, [&](const Record& record) { return ids.contains(record.id); });
    for (const QUuid& id : ids)
        m_fresh.remove(id);
}

void HistoryWriter::assign(const std::vector<Clip>& clips)
{
    QHash<QUuid, Record> saved;
    if (m_previous >= 0)
        for (const Record& record : m_records)
            if (record.offset >= 0)
                saved.insert(record.id, record);
    std::deque<Record> records;
    QHash<QUuid, QByteArrayView> fresh;
    auto pages = std::make_unique<Pages>();
    for (const Clip& clip : clips) {
        if (const auto found = saved.constFind(clip.id); found != saved.constEnd()) {
            records.push_back(found.value());
            continue;
        }
        const auto encoded = m_fresh.constFind(clip.id);
        fresh.insert(clip.id, encoded != m_fresh.constEnd() ? pages->keep({}, encoded.value())
                                                            : pages->keep({}, ClipCoding::encodeClip(clip)));
        records.push_back({clip.id, -1, 0});
    }
    m_records = std::move(records);
    m_fresh = std::move(fresh);
    m_pages = std::move(pages);
}

bool HistoryWriter::adopt(const QString& path, const HistoryFile::FileIdentity& identity,
                          const std::vector<ClipCoding::RecordSpan>& records, const QSet<QUuid>& excluded)
{
    forgetFile();
    m_records.clear();
    m_fresh.clear();
    const int descriptor = openForReading(path);
    if (descriptor < 0)
        return false;
    const std::optional<HistoryFile::FileIdentity> current = HistoryFile::identityOf(descriptor);
    const Mapped map(descriptor, current && *current == identity ? identity.size : 0);
    if (!map.isOpen()) {
        ::close(descriptor);
        return false;
    }
    const QByteArrayView file = map.bytes();
    QSet<QUuid> seen;
    QByteArray buffer;
    bool complete = true;
    for (const ClipCoding::RecordSpan& record : records) {
        if (seen.contains(record.id))
            continue;  // the first record of an id is the clip's
        seen.insert(record.id);
        if (excluded.contains(record.id))
            continue;
        if (record.offset < 0 || record.offset + record.length > file.size()) {
            complete = false;
            break;
        }
        // Only a record byte for byte as the encoder writes it may be copied; the
        // others are encoded anew by the save, not kept encoded for the session.
        const QByteArrayView bytes = file.sliced(record.offset, record.length);
        const std::optional<QByteArray> encoded = reencoded(bytes, buffer);
        if (!encoded) {
            complete = false;
            break;
        }
        m_records.push_back({record.id, record.offset, *encoded == bytes ? record.length : -record.length});
    }
    if (!complete) {
        ::close(descriptor);
        m_records.clear();
        return false;
    }
    m_previous = descriptor;
    m_path = path;
    m_written = identity;
    return true;
}

qint64 HistoryWriter::heldBytes() const
{
    qint64 held = 0;
    for (const QByteArrayView encoded : m_fresh)
        held += encoded.size();
    return held;
}

bool HistoryWriter::isPreviousIntact(const QString& path) const
{
    if (m_previous < 0 || path != m_path)
        return false;
    // Written in place by another program since, the records may not be ours any more.
    const std::optional<HistoryFile::FileIdentity> identity = HistoryFile::identityOf(m_previous);
    return identity && *identity == m_written;
}

void HistoryWriter::forgetFile()
{
    if (m_previous < 0)
        return;
    // The file was replaced: its last close frees its blocks, which takes long
    // for a large history. Nothing waits for that.
    QThreadPool::globalInstance()->start([descriptor = m_previous] { ::close(descriptor); });
    m_previous = -1;
}

void HistoryWriter::keepWritten(const QString& path, const HistoryFile::FileIdentity& written)
{
    forgetFile();
    m_path = path;
    m_written = written;
    m_previous = openForReading(path);
    const std::optional<HistoryFile::FileIdentity> opened =
        m_previous >= 0 ? HistoryFile::identityOf(m_previous) : std::nullopt;
    if (!opened || !(*opened == written))
        forgetFile();  // replaced at once: the next save asks for the history anew
}

tl::expected<void, Failure> HistoryWriter::save(const QString& path, const std::vector<Clip>& clips)
{
    assign(clips);
    tl::expected<void, Failure> saved = save(path);
    if (saved || saved.error().kind != Failure::Kind::source)
        return saved;
    assign(clips);  // the file is forgotten now: every clip is encoded
    return save(path);
}

tl::expected<void, Failure> HistoryWriter::save(const QString& path)
{
    const bool intact = isPreviousIntact(path);
    const auto changedFile = [this] {
        forgetFile();
        return failed(Failure{Failure::Kind::source, QStringLiteral("the history file was changed by another program.")});
    };
    // Loaded records spelled otherwise are encoded from the file for this save only.
    std::optional<Mapped> previous;
    Pages scratch;
    QByteArray buffer;
    std::vector<HistoryFile::Piece> pieces;
    std::vector<qint64> offsets;
    offsets.reserve(m_records.size());
    const auto bytes = [&](QByteArrayView view) { pieces.push_back({view}); };
    // Records encoded one after the other go as one piece: one per record would
    // take more memory than the records.
    const auto joined = [&](QByteArrayView view) {
        HistoryFile::Piece* const last = pieces.empty() ? nullptr : &pieces.back();
        if (last && last->source < 0 && last->bytes.data() + last->bytes.size() == view.data())
            last->bytes = QByteArrayView(last->bytes.data(), last->bytes.size() + view.size());
        else
            bytes(view);
    };
    // Consecutive old records are copied as one run, the commas between them included.
    qint64 runFrom = 0, runTo = 0;
    const auto flushRun = [&] {
        if (runTo > runFrom)
            pieces.push_back({{}, m_previous, runFrom, runTo - runFrom});
        runFrom = runTo = 0;
    };
    bytes("[");
    qint64 size = 1;
    for (size_t i = 0; i < m_records.size(); ++i) {
        const Record& record = m_records[i];
        const qint64 offset = size + (i ? 1 : 0);
        qint64 length = record.length;
        if (record.offset >= 0 && !intact)
            return changedFile();
        if (record.offset >= 0 && record.length > 0 && runTo > runFrom && record.offset == runTo + 1) {
            runTo = record.offset + record.length;
        } else {
            flushRun();
            if (record.length < 0) {
                if (!previous && !previous.emplace(m_previous, m_written.size).isOpen())
                    return changedFile();
                const QByteArrayView file = previous->bytes();
                if (record.offset - record.length > file.size())
                    return changedFile();
                const std::optional<QByteArray> encoded = reencoded(file.sliced(record.offset, -record.length), buffer);
                if (!encoded)
                    return changedFile();
                const QByteArrayView comma = i ? QByteArrayView(",") : QByteArrayView();
                joined(scratch.keep(comma, *encoded));
                length = encoded->size();
                offsets.push_back(offset);
                size = offset + length;
                continue;
            }
            if (i)
                bytes(",");
            if (record.offset >= 0) {
                runFrom = record.offset;
                runTo = record.offset + record.length;
            } else {
                const QByteArrayView encoded = *m_fresh.constFind(record.id);
                bytes(encoded);
                length = encoded.size();
            }
        }
        offsets.push_back(offset);
        size = offset + length;
    }
    flushRun();
    bytes("]");

    HistoryFile::FileIdentity written;
    tl::expected<void, Failure> saved = HistoryFile::save(path, pieces, &written);
    if (!saved)
        return saved;  // the records stay as they are for the next save
    for (size_t i = 0; i < m_records.size(); ++i) {
        Record& record = m_records[i];
        if (record.offset < 0)
            record.length = m_fresh.value(record.id).size();
        else if (record.length < 0)  // up to the comma before the next record, or the end
            record.length = (i + 1 < offsets.size() ? offsets[i + 1] - 1 : size) - offsets[i];
        record.offset = offsets[i];
    }
    m_fresh.clear();
    m_pages.reset();
    if (written.size != size + 1)
        written = {};
    keepWritten(path, written);
    return {};
}

}  // namespace tz
