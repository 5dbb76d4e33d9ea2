#include "HistoryLaunchRead.h"

#include <QFile>

#include <cerrno>
#include <iterator>
#include <limits>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tz {
namespace {

bool mappable(off_t size) { return size > 0 && quint64(size) <= quint64(std::numeric_limits<qsizetype>::max()); }

// The whole file, where it cannot be mapped; empty when it cannot be read, which
// decodes as nothing: the file is moved aside.
QByteArray readAll(int fd)
{
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    const qsizetype expected = qsizetype(file.size());
    QByteArray bytes(expected, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < expected) {
        const qint64 count = file.read(bytes.data() + filled, expected - filled);
        if (count < 0)
            return {};
        if (count == 0)
            break;
        filled += qsizetype(count);
    }
    bytes.truncate(filled);
    if (!file.atEnd())  // it grew since its size was taken
        bytes += file.readAll();
    return bytes;
}

}  // namespace

HistoryLaunchRead::HistoryLaunchRead(QString path, Order order)
    : HistoryLaunchRead(std::move(path), order, Reader::Compact, Newest())
{
}

HistoryLaunchRead::HistoryLaunchRead(QString path, Order order, Reader first, Newest newest)
    : m_path(std::move(path)), m_order(order), m_first(first), m_newest(newest)
{
}

HistoryLaunchRead::Result HistoryLaunchRead::read()
{
    if (m_finished)
        return {};
    if (m_order == Order::NewestFirst && !m_newestRead) {
        m_newestRead = true;
        if (std::optional<std::vector<Clip>> newest = readNewest()) {
            Result result;
            result.status = Status::Loaded;
            result.newestOnly = true;
            result.clips.assign(std::make_move_iterator(newest->begin()), std::make_move_iterator(newest->end()));
            return result;
        }
    }
    m_finished = true;
    return readWhole();
}

// Only the compact form's end is read: a history in another form is read whole at once.
std::optional<std::vector<Clip>> HistoryLaunchRead::readNewest() const
{
    struct stat info {};
    const int fd = HistoryFile::openOwn(m_path, info);
    if (fd < 0)
        return std::nullopt;
    void* const map = info.st_size > m_newest.fileBytes && mappable(info.st_size)
        ? ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0)
        : MAP_FAILED;
    ::close(fd);
    if (map == MAP_FAILED)
        return std::nullopt;
    std::optional<std::vector<Clip>> clips = ClipCoding::decodeNewestClips(
        std::string_view(static_cast<const char*>(map), size_t(info.st_size)), m_newest.count, m_newest.withinBytes);
    ::munmap(map, size_t(info.st_size));
    return clips;
}

// Decodes the file from its pages in the page cache, mapped all at once: reading it
// into a buffer would make a new process fault in fresh memory page by page. A file
// that cannot be mapped (an empty one, one on a file system without mappings) is
// read into a buffer.
std::optional<ClipCoding::LoadedHistory> HistoryLaunchRead::decodeFile(int fd, off_t size,
                                                                       std::vector<ClipCoding::RecordSpan>& records) const
{
    void* const map =
        mappable(size) ? ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0) : MAP_FAILED;
    if (map == MAP_FAILED) {
        const QByteArray bytes = readAll(fd);
        return decode(std::string_view(bytes.constData(), size_t(bytes.size())), &records, m_first);
    }
    std::optional<ClipCoding::LoadedHistory> history =
        decode(std::string_view(static_cast<const char*>(map), size_t(size)), &records, m_first);
    ::munmap(map, size_t(size));
    return history;
}

HistoryLaunchRead::Result HistoryLaunchRead::readWhole() const
{
    Result result;
    struct stat info {};
    if (::lstat(QFile::encodeName(m_path).constData(), &info) != 0 && errno == ENOENT)
        return result;
    result.status = Status::Unreadable;
    if (const int fd = HistoryFile::openOwn(m_path, info); fd >= 0) {
        std::optional<ClipCoding::LoadedHistory> history = decodeFile(fd, info.st_size, result.records);
        result.identity = HistoryFile::identityOf(fd).value_or(HistoryFile::FileIdentity{});
        ::close(fd);
        if (history) {
            result.status = Status::Loaded;
            result.clips = std::move(history->clips);
            result.index = std::move(history->index);
            result.respelled = std::move(history->respelled);
            return result;
        }
        result.records.clear();
    }
    result.movedAsidePath = HistoryFile::moveAsideUnreadable(m_path);
    return result;
}

std::optional<ClipCoding::LoadedHistory> HistoryLaunchRead::decode(std::string_view json,
                                                                   std::vector<ClipCoding::RecordSpan>* records,
                                                                   Reader first)
{
    if (first == Reader::Compact)
        if (std::optional<ClipCoding::LoadedHistory> history = ClipCoding::decodeCompactHistory(json, records))
            return history;
    // Parts split where a record likely starts: a split misled by a record's own
    // member leaves the document to one part, which decides.
    if (first != Reader::GeneralInOnePart)
        if (std::optional<ClipCoding::LoadedHistory> history = ClipCoding::decodeGeneralHistory(json, records, true))
            return history;
    return ClipCoding::decodeGeneralHistory(json, records, false);
}

void HistoryLaunchRead::releaseScratch() { ::malloc_trim(0); }

}  // namespace tz
