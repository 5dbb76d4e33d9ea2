#include "HistoryWriter.h"

#include "ClipRecordReader.h"
#include "CompactLayout.h"
#include "HistoryParts.h"
#include "ParallelParts.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace tz {
namespace {

const QByteArrayView separator(&CompactLayout::separator, 1);

int openForReading(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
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

class HistoryWriter::Pages final : public ClipCoding::RecordOutput {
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
        const qsizetype length = prefix.size() + bytes.size();
        char* const out = room(0, length);
        // An empty view may have no data at all, which memcpy must not be given.
        if (!prefix.isEmpty())
            std::memcpy(out, prefix.data(), size_t(prefix.size()));
        if (!bytes.isEmpty())
            std::memcpy(out + prefix.size(), bytes.data(), size_t(bytes.size()));
        return settle(length);
    }

    // The record of `clip`, encoded where it is kept, as keep() keeps it.
    QByteArrayView encode(const Clip& clip) { return settle(ClipCoding::encodeClip(clip, *this)); }

    // Room for the record under way: after the last one where it fits, else in a
    // new block. A large record gets pages of its own, which grow in place or move
    // without a copy, so a record of megabytes is written once.
    char* room(qsizetype written, qsizetype capacity) override
    {
        const size_t wanted = size_t(capacity);
        if (!std::exchange(m_recording, true)) {
            m_own = -1;
            if (wanted <= m_free)
                return m_record = m_next;
        } else if (m_own >= 0) {
            return m_record = regrow(wanted);
        } else if (wanted <= m_free) {
            return m_record;  // it starts where the free room starts
        }
        const char* const from = m_record;
        if (wanted >= ownPagesFrom) {
            m_own = qsizetype(m_blocks.size());
            m_record = map(pageRounded(wanted));
            // Megabytes written once, at once: each fault of a small page costs
            // more than the bytes it brings, and large pages need a fraction of them.
            ::madvise(m_record, pageRounded(wanted), MADV_HUGEPAGE);
        } else {
            m_next = m_record = map(blockSize);
            m_free = blockSize;
        }
        if (written > 0)
            std::memcpy(m_record, from, size_t(written));
        return m_record;
    }

private:
    static constexpr size_t blockSize = size_t(1) << 20;
    static constexpr size_t ownPagesFrom = blockSize / 4;

    static size_t pageRounded(size_t size)
    {
        static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
        return std::max(page, (size + page - 1) / page * page);
    }

    char* map(size_t size)
    {
        void* const block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            qBadAlloc();  // as a QByteArray that cannot grow
        m_blocks.emplace_back(block, size);
        return static_cast<char*>(block);
    }

    char* regrow(size_t wanted)
    {
        auto& [block, size] = m_blocks[size_t(m_own)];
        const size_t grown = pageRounded(wanted);
        void* const moved = ::mremap(block, size, grown, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED)
            qBadAlloc();
        block = moved;
        size = grown;
        return static_cast<char*>(moved);
    }

    // The record under way is `length` bytes long: the room after it is free again,
    // and pages of its own past it go back to the system.
    QByteArrayView settle(qsizetype length)
    {
        const QByteArrayView kept(m_record, length);
        if (m_own >= 0) {
            auto& [block, size] = m_blocks[size_t(m_own)];
            if (const size_t used = pageRounded(size_t(length)); used < size) {
                ::munmap(static_cast<char*>(block) + used, size - used);
                size = used;
            }
        } else {
            m_next += length;
            m_free -= size_t(length);
        }
        m_recording = false;
        return kept;
    }

    std::vector<std::pair<void*, size_t>> m_blocks;
    char* m_next = nullptr;
    size_t m_free = 0;
    // The record being written: where it starts, and its block when it has one of its own.
    char* m_record = nullptr;
    qsizetype m_own = -1;
    bool m_recording = false;
};

HistoryWriter::HistoryWriter() = default;

HistoryWriter::~HistoryWriter()
{
    if (m_previous >= 0)
        ::close(m_previous);
}

void HistoryWriter::apply(const HistoryChange& change)
{
    std::visit(PerKind{
                   [this](const HistoryAppend& append) { this->append(append.clip); },
                   [this](const HistoryRemove& remove) { this->remove(remove.ids); },
                   [this](const HistoryAssign& assign) { this->assign(assign.clips); },
               },
               change);
}

void HistoryWriter::append(const Clip& clip)
{
    if (!m_pages)
        m_pages = std::make_unique<Pages>();
    m_fresh.insert(clip.id, m_pages->encode(clip));
    m_records.push_back(HistoryRecord::encoded(clip.id));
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
    std::erase_if(m_records, [&](const HistoryRecord& record) { return ids.contains(record.id); });
    for (const QUuid& id : ids)
        m_fresh.remove(id);
}

void HistoryWriter::assign(const std::vector<Clip>& clips)
{
    m_whole = true;
    // Records that lie in the previous file stay there, spelled as they are.
    QHash<QUuid, HistoryRecord> inFile;
    if (m_previous >= 0)
        for (const HistoryRecord& record : m_records)
            if (record.state != HistoryRecord::State::Encoded)
                inFile.insert(record.id, record);
    std::deque<HistoryRecord> records;
    QHash<QUuid, QByteArrayView> fresh;
    auto pages = std::make_unique<Pages>();
    for (const Clip& clip : clips) {
        if (const auto found = inFile.constFind(clip.id); found != inFile.constEnd()) {
            records.push_back(found.value());
            continue;
        }
        const auto encoded = m_fresh.constFind(clip.id);
        fresh.insert(clip.id, encoded != m_fresh.constEnd() ? pages->keep({}, encoded.value()) : pages->encode(clip));
        records.push_back(HistoryRecord::encoded(clip.id));
    }
    m_records = std::move(records);
    m_fresh = std::move(fresh);
    m_pages = std::move(pages);
}

bool HistoryWriter::adopt(const QString& path, const HistoryFile::FileIdentity& identity,
                          const std::vector<ClipCoding::RecordSpan>& records, const QSet<QUuid>& excluded,
                          ClipCoding::Respelled respelled)
{
    forgetFile();
    m_records.clear();
    m_fresh.clear();
    m_respelled = {};
    // Until the records are known to be that file's, no save may write this history.
    m_whole = false;
    const int descriptor = openForReading(path);
    if (descriptor < 0)
        return false;
    const std::optional<HistoryFile::FileIdentity> current = HistoryFile::identityOf(descriptor);
    bool complete = current && *current == identity;
    for (size_t i = 0; complete && i < records.size(); ++i) {
        const ClipCoding::RecordSpan& record = records[i];
        if (excluded.contains(record.id))
            continue;
        complete = record.offset >= 0 && record.length > 0 && record.offset + record.length <= identity.size;
        // A record spelled otherwise than the encoder spells it is written by the next
        // save as the encoder spells it: the load's encoding, or one made from the file.
        m_records.push_back(HistoryRecord::inFile(record.id, record.offset, record.length,
                                                  record.exact ? HistoryRecord::State::Saved
                                                               : HistoryRecord::State::Respelled));
    }
    if (!complete) {
        ::close(descriptor);
        m_records.clear();
        return false;
    }
    m_previous = descriptor;
    m_path = path;
    m_written = identity;
    m_whole = true;
    m_respelled = std::move(respelled);
    return true;
}

qint64 HistoryWriter::heldBytes() const
{
    qint64 held = 0;
    for (const QByteArrayView encoded : m_fresh)
        held += encoded.size();
    for (const QByteArray& block : m_respelled.blocks)
        held += block.size();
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
    // When the file was replaced, this last close frees its pages and its blocks:
    // for a 110 MB history about 10 ms of processor time, and some 30 ms more
    // where the file system discards freed blocks at once. It follows the rename,
    // so only a save queued behind waits for it.
    ::close(m_previous);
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

std::optional<QByteArrayView> HistoryWriter::respelledAt(qint64 offset) const
{
    const auto& records = m_respelled.records;
    const auto found = std::lower_bound(records.begin(), records.end(), offset,
                                        [](const auto& record, qint64 at) { return record.first < at; });
    if (found == records.end() || found->first != offset)
        return std::nullopt;
    return found->second;
}

std::optional<std::vector<QByteArrayView>> HistoryWriter::encodedAnew(QByteArrayView file,
                                                                      std::vector<std::unique_ptr<Pages>>& pages) const
{
    std::vector<size_t> spelled;
    qint64 bytes = 0;
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (m_records[i].state == HistoryRecord::State::Respelled) {
            spelled.push_back(i);
            bytes += m_records[i].length;
        }
    }
    std::vector<QByteArrayView> encoded(spelled.empty() ? 0 : m_records.size());
    const size_t parts = std::min(spelled.size(), HistoryParts::partCount(size_t(bytes)));
    pages.clear();
    for (size_t part = 0; part < parts; ++part)
        pages.push_back(std::make_unique<Pages>());
    std::atomic<bool> failed = false;
    runParts(parts, [&](size_t part) {
        ClipRecordReader reader;
        QByteArray buffer;
        for (size_t n = spelled.size() * part / parts; n < spelled.size() * (part + 1) / parts && !failed; ++n) {
            const size_t i = spelled[n];
            const HistoryRecord& record = m_records[i];
            if (const std::optional<QByteArrayView> held = respelledAt(record.offset)) {
                encoded[i] = *held;
                continue;
            }
            std::optional<Clip> clip;
            if (record.offset + record.length <= file.size())
                clip = reader.read(std::string_view(file.data() + record.offset, size_t(record.length)),
                                   size_t(file.size() - (record.offset + record.length)));
            if (!clip) {
                failed = true;
                return;
            }
            ClipCoding::encodeClip(*clip, buffer);
            // After its comma, as the load's encodings lie, so that records encoded
            // one after the other are written as one piece.
            encoded[i] = pages[part]->keep(separator, buffer);
        }
    });
    if (failed)
        return std::nullopt;
    return encoded;
}

tl::expected<void, Failure> HistoryWriter::save(const QString& path)
{
    if (!m_whole)
        return failed(Failure{Failure::Kind::source, QStringLiteral("the history is not all known to the writer.")});
    const bool intact = isPreviousIntact(path);
    const auto changedFile = [this] {
        forgetFile();
        return failed(Failure{Failure::Kind::source, QStringLiteral("the history file was changed by another program.")});
    };
    // Loaded records spelled otherwise are encoded for this save only, on the pool
    // as the launch reader's parts: the rest of that reader's work.
    std::vector<std::unique_ptr<Pages>> scratch;
    std::vector<QByteArrayView> anew;
    if (std::any_of(m_records.begin(), m_records.end(),
                    [](const HistoryRecord& record) { return record.state == HistoryRecord::State::Respelled; })) {
        const Mapped previous(intact ? m_previous : -1, intact ? m_written.size : 0);
        std::optional<std::vector<QByteArrayView>> encoded =
            previous.isOpen() ? encodedAnew(previous.bytes(), scratch) : std::nullopt;
        if (!encoded)
            return changedFile();
        anew = std::move(*encoded);
    }
    // Without the previous file intact, no record is copied from it.
    const std::optional<HistorySavePlan> plan = HistorySavePlan::make(m_records, intact ? m_previous : -1, m_fresh, anew);
    if (!plan)
        return changedFile();
    return commit(path, *plan);
}

tl::expected<void, Failure> HistoryWriter::commit(const QString& path, const HistorySavePlan& plan)
{
    HistoryFile::FileIdentity written;
    tl::expected<void, Failure> saved = HistoryFile::save(path, plan.pieces(), &written);
    if (!saved)
        return saved;  // the records stay as they are for the next save
    size_t i = 0;
    for (HistoryRecord& record : m_records) {
        record.offset = plan.offsetOf(i);
        record.length = plan.lengthOf(i);
        record.state = HistoryRecord::State::Saved;
        ++i;
    }
    m_fresh.clear();
    m_pages.reset();
    m_respelled = {};
    if (written.size != plan.size())
        written = {};
    keepWritten(path, written);
    return {};
}

}  // namespace tz
