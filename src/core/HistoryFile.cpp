#include "HistoryFile.h"

#include "platform/PrivateFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace tz::HistoryFile {
namespace {

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

const QString savingInfix = QStringLiteral(".saving-");
const QString untrimmedInfix = QStringLiteral(".untrimmed-");

// "<path><label><UTC time>", with a number added when that is taken.
QString asidePath(const QString& path, const QString& label)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString target = path + label + stamp;
    struct stat info;
    for (int n = 2; ::lstat(QFile::encodeName(target).constData(), &info) == 0; ++n)
        target = path + label + stamp + QLatin1Char('-') + QString::number(n);
    return target;
}

// Writes `size` bytes at `fd`'s position.
bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t count = ::write(fd, data, size_t(size));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        data += count;
        size -= count;
    }
    return true;
}

// Appends a range of another file at `fd`'s position through a small buffer.
bool copyRange(int fd, const Piece& piece)
{
    QByteArray buffer(qsizetype(std::min<qint64>(piece.length, 1 << 20)), Qt::Uninitialized);
    for (qint64 from = piece.offset, left = piece.length; left > 0;) {
        const ssize_t count = ::pread(piece.source, buffer.data(), size_t(std::min<qint64>(left, buffer.size())), from);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0 || !writeAll(fd, buffer.constData(), count))
            return false;  // an error, or the source ended early
        from += count;
        left -= count;
    }
    return true;
}

// The files that pieces are copied from, mapped for one save: their bytes are
// written from the page cache where they lie, with no copy in between. Unmapped
// at the end, so they never count as this process's memory.
class SourceMaps {
public:
    ~SourceMaps()
    {
        for (const auto& [source, map] : m_maps)
            ::munmap(const_cast<char*>(map.data()), size_t(map.size()));
    }
    // The piece's bytes; none when its file cannot be mapped or is too short.
    std::optional<QByteArrayView> bytes(const Piece& piece)
    {
        auto found = std::find_if(m_maps.begin(), m_maps.end(), [&](const auto& m) { return m.first == piece.source; });
        if (found == m_maps.end()) {
            struct stat status {};
            if (::fstat(piece.source, &status) != 0 || status.st_size <= 0)
                return std::nullopt;
            void* const map = ::mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_SHARED | MAP_POPULATE, piece.source, 0);
            if (map == MAP_FAILED)
                return std::nullopt;
            m_maps.emplace_back(piece.source, QByteArrayView(static_cast<const char*>(map), qsizetype(status.st_size)));
            found = m_maps.end() - 1;
        }
        if (piece.offset < 0 || piece.offset + piece.length > found->second.size())
            return std::nullopt;
        return found->second.sliced(piece.offset, piece.length);
    }

private:
    std::vector<std::pair<int, QByteArrayView>> m_maps;
};

// Writes every iovec at `fd`'s position, in as few calls as the system allows.
bool writeVectors(int fd, std::vector<iovec>& vectors)
{
    for (size_t next = 0; next < vectors.size();) {
        const int count = int(std::min<size_t>(vectors.size() - next, IOV_MAX));
        ssize_t written = ::writev(fd, vectors.data() + next, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        // Past the vectors written whole, then into the one written in part.
        while (next < vectors.size() && size_t(written) >= vectors[next].iov_len)
            written -= ssize_t(vectors[next++].iov_len);
        if (written > 0) {
            vectors[next].iov_base = static_cast<char*>(vectors[next].iov_base) + written;
            vectors[next].iov_len -= size_t(written);
        }
    }
    return true;
}

// Writes the pieces in order: in vectored writes from memory and mapped files, or,
// where a file cannot be mapped, piece by piece.
bool writePieces(int fd, const std::vector<Piece>& pieces)
{
    SourceMaps maps;
    std::vector<iovec> vectors;
    vectors.reserve(pieces.size());
    for (const Piece& piece : pieces) {
        const std::optional<QByteArrayView> bytes = piece.source >= 0 ? maps.bytes(piece) : piece.bytes;
        if (!bytes) {
            vectors.clear();
            break;
        }
        if (!bytes->isEmpty())
            vectors.push_back({const_cast<char*>(bytes->data()), size_t(bytes->size())});
    }
    if (!vectors.empty() || pieces.empty())
        return writeVectors(fd, vectors);
    for (const Piece& piece : pieces)
        if (!(piece.source >= 0 ? copyRange(fd, piece) : writeAll(fd, piece.bytes.data(), piece.bytes.size())))
            return false;
    return true;
}

}  // namespace

namespace {

// See openOwn().
int openHistory(const QByteArray& name, struct stat& info)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

}  // namespace

int openOwn(const QString& path, struct stat& info) { return openHistory(QFile::encodeName(path), info); }

QString moveAsideUnreadable(const QString& path)
{
    const QString target = asidePath(path, QStringLiteral(".unreadable-"));
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0)
        return {};
    return target;
}

namespace {

// Whether the open files `a` and `b`, both `size` bytes long, hold the same bytes.
bool sameBytes(int a, int b, off_t size)
{
    if (size <= 0)
        return size == 0;
    if (quint64(size) > quint64(std::numeric_limits<qsizetype>::max()))
        return false;
    void* const first = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, a, 0);
    void* const second = first == MAP_FAILED ? MAP_FAILED : ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, b, 0);
    const bool same = second != MAP_FAILED && std::memcmp(first, second, size_t(size)) == 0;
    if (second != MAP_FAILED)
        ::munmap(second, size_t(size));
    if (first != MAP_FAILED)
        ::munmap(first, size_t(size));
    return same;
}

// A copy kept earlier that holds the file at `path` as it is now: the same file, or
// the same bytes. A history trimmed again at each start is then kept only once.
std::optional<QString> keptAlready(const QString& path)
{
    struct stat info {};
    const int fd = openHistory(QFile::encodeName(path), info);
    if (fd < 0)
        return std::nullopt;
    const QFileInfo history(path);
    const QDir folder = history.dir();
    const QStringList copies = folder.entryList({history.fileName() + untrimmedInfix + QLatin1Char('*')}, QDir::Files);
    std::optional<QString> found;
    for (const QString& name : copies) {
        struct stat keptInfo {};
        const int kept = openHistory(QFile::encodeName(folder.filePath(name)), keptInfo);
        if (kept < 0)
            continue;
        const bool same = (keptInfo.st_dev == info.st_dev && keptInfo.st_ino == info.st_ino)
            || (keptInfo.st_size == info.st_size && sameBytes(fd, kept, info.st_size));
        ::close(kept);
        if (same) {
            found = folder.filePath(name);
            break;
        }
    }
    ::close(fd);
    return found;
}

}  // namespace

tl::expected<QString, Failure> keepUntrimmed(const QString& path)
{
    if (std::optional<QString> kept = keptAlready(path))
        return *kept;
    const QString target = asidePath(path, untrimmedInfix);
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(target);
    // Saves replace the history file by a rename, so a second link keeps this one as it is.
    if (::link(from.constData(), to.constData()) == 0)
        return target;
    const int source = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (source < 0)
        return failed(Failure::system(systemError(errno)));
    struct stat info {};
    const int fd = ::fstat(source, &info) == 0 && S_ISREG(info.st_mode)
        ? ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
        : -1;
    const int error = fd < 0 ? (errno ? errno : EINVAL) : 0;
    const bool copied = fd >= 0 && copyRange(fd, Piece{{}, source, 0, qint64(info.st_size)}) && ::fdatasync(fd) == 0;
    const int copyError = errno;
    ::close(source);
    if (fd < 0)
        return failed(Failure::system(systemError(error)));
    ::close(fd);
    if (!copied) {
        ::unlink(to.constData());
        return failed(Failure::system(systemError(copyError ? copyError : EIO)));
    }
    return target;
}

void removeLeftovers(const QString& path)
{
    const QFileInfo history(path);
    const QString prefix = history.fileName() + savingInfix;
    const QDir folder = history.dir();
    for (const QString& name : folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System)) {
        // Only names this program gives, never anything else that starts alike.
        if (QUuid::fromString(QStringView(name).sliced(prefix.size())).isNull())
            continue;
        ::unlink(QFile::encodeName(folder.filePath(name)).constData());
    }
}

tl::expected<void, Failure> save(const QString& path, const QByteArray& json)
{
    return save(path, {Piece{QByteArrayView(json)}});
}

tl::expected<void, Failure> save(const QString& path, const std::vector<Piece>& pieces, FileIdentity* written)
{
    const QString folder = QFileInfo(path).path();
    if (QString error = PrivateFolder::prepare(folder); !error.isEmpty())
        return failed(Failure::system(error));
    // A new owner-only file beside the history, moved over it in one rename:
    // the rename replaces whatever is at the path (a link itself, never the file
    // it points to), and a crash leaves either the old file or the new one.
    const QByteArray temp = QFile::encodeName(path + savingInfix + QUuid::createUuid().toString(QUuid::WithoutBraces));
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return failed(Failure::system(systemError(errno)));
    const auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temp.constData());
        return failed(Failure::system(systemError(error)));
    };
    errno = 0;
    if (!writePieces(fd, pieces))
        return abandon(errno ? errno : EIO);
    // The data and what it takes to read it back (the size); the times can wait.
    if (::fchmod(fd, 0600) != 0 || ::fdatasync(fd) != 0)
        return abandon(errno);
    // Renaming keeps the inode and the modification time: what is taken here is
    // the identity of the file at `path` once renamed.
    const std::optional<FileIdentity> identity = written ? identityOf(fd) : std::nullopt;
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        return failed(Failure::system(systemError(error)));
    }
    if (::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        return failed(Failure::system(systemError(error)));
    }
    // The rename itself reaches the disk with the folder.
    if (const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    if (written)
        *written = identity.value_or(FileIdentity{});
    return {};
}

std::optional<FileIdentity> identityOf(int descriptor)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return std::nullopt;
    return FileIdentity{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size), status.st_mtim};
}

}  // namespace tz::HistoryFile
