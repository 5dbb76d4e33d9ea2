#include "HistoryFile.h"

#include "ClipCoding.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <simdjson.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tz::HistoryFile {
namespace {

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// mkdir -p with 0700 for every folder it creates; existing folders are left alone.
QString makeFolders(const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    if (QFileInfo(clean).isDir())
        return {};
    const QString parent = QFileInfo(clean).path();
    if (parent != clean)
        if (QString error = makeFolders(parent); !error.isEmpty())
            return error;
    if (::mkdir(QFile::encodeName(clean).constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("The folder “%1” could not be created: %2").arg(clean, systemError(errno));
    if (!QFileInfo(clean).isDir())
        return QStringLiteral("“%1” is not a folder.").arg(clean);
    return {};
}

QString moveAside(const QString& path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString target = path + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-') + QString::number(n);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0)
        return {};
    return target;
}

// The whole file followed by spaces that the JSON parser takes as its read-ahead
// margin, so a large history is parsed where it was read instead of copied again.
QByteArray readPadded(QFile& file)
{
    constexpr qsizetype padding = qsizetype(simdjson::SIMDJSON_PADDING);
    const qsizetype expected = qsizetype(file.size());
    QByteArray bytes;
    bytes.reserve(expected + padding);
    bytes.resize(expected);
    qsizetype filled = 0;
    while (filled < expected) {
        const qint64 count = file.read(bytes.data() + filled, expected - filled);
        if (count < 0)
            return {};  // decodes as nothing: the file is moved aside
        if (count == 0)
            break;
        filled += qsizetype(count);
    }
    bytes.truncate(filled);
    if (!file.atEnd())  // it grew since its size was taken
        bytes += file.readAll();
    bytes.append(padding, ' ');
    return bytes;
}

// Appends a range of another file at the save file's position: in the kernel where
// it can (no pass through this process's memory), else through a small buffer.
bool copyRange(QSaveFile& file, const Piece& piece)
{
    if (!file.flush())
        return false;
    loff_t from = piece.offset;
    loff_t to = file.pos();
    qint64 left = piece.length;
    QByteArray buffer;
    while (left > 0) {
        ssize_t count = -1;
        if (buffer.isEmpty()) {
            count = ::copy_file_range(piece.source, &from, file.handle(), &to, size_t(left), 0);
            if (count < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                buffer.resize(qsizetype(std::min<qint64>(left, 1 << 20)));
                continue;
            }
        } else {
            count = ::pread(piece.source, buffer.data(), size_t(std::min<qint64>(left, buffer.size())), from);
            if (count > 0 && ::pwrite(file.handle(), buffer.constData(), size_t(count), to) != count)
                return false;
            if (count > 0) {
                from += count;
                to += count;
            }
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;  // an error, or the source ended early
        left -= count;
    }
    return file.seek(to);
}

}  // namespace

LoadResult load(const QString& path)
{
    LoadResult result;
    QFile file(path);
    if (!file.exists())
        return result;
    result.status = LoadStatus::Unreadable;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = readPadded(file);
        file.close();
        if (std::optional<std::vector<Clip>> clips = ClipCoding::decodeClips(bytes)) {
            result.status = LoadStatus::Loaded;
            result.clips = std::move(*clips);
            return result;
        }
    }
    result.movedAsidePath = moveAside(path);
    return result;
}

tl::expected<void, Failure> save(const QString& path, const QByteArray& json)
{
    return save(path, {Piece{QByteArrayView(json)}});
}

tl::expected<void, Failure> save(const QString& path, const std::vector<Piece>& pieces, FileIdentity* written)
{
    if (QString error = makeFolders(QFileInfo(path).path()); !error.isEmpty())
        return failed(Failure::system(error));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(Failure::system(file.errorString()));
    // Owner-only from the start, so the history is never readable by others.
    ::fchmod(file.handle(), 0600);
    for (const Piece& piece : pieces) {
        const bool done = piece.source >= 0 ? copyRange(file, piece)
                                            : file.write(piece.bytes.data(), piece.bytes.size()) == piece.bytes.size();
        if (!done) {
            const QString error = file.errorString().isEmpty() ? systemError(errno) : file.errorString();
            file.cancelWriting();
            return failed(Failure::system(error));
        }
    }
    // Renaming keeps the inode and the modification time: what is taken here is
    // the identity of the file at `path` once committed.
    std::optional<FileIdentity> identity;
    if (written && file.flush())
        identity = identityOf(file.handle());
    if (!file.commit())
        return failed(Failure::system(file.errorString()));
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return failed(Failure::system(QStringLiteral("The permissions of “%1” could not be set.").arg(path)));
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
