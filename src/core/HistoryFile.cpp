#include "HistoryFile.h"

#include "ClipCoding.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <simdjson.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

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
    return save(path, {QByteArrayView(json)});
}

tl::expected<void, Failure> save(const QString& path, const std::vector<QByteArrayView>& pieces, FileIdentity* written)
{
    if (QString error = makeFolders(QFileInfo(path).path()); !error.isEmpty())
        return failed(Failure::system(error));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(Failure::system(file.errorString()));
    // Owner-only from the start, so the history is never readable by others.
    ::fchmod(file.handle(), 0600);
    for (const QByteArrayView piece : pieces) {
        if (file.write(piece.data(), piece.size()) != piece.size()) {
            const QString error = file.errorString();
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
