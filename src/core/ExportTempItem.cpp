#include "ExportTempItem.h"

#include "platform/Paths.h"
#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tz {
namespace {

bool exists(const QByteArray& path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0;
}

bool isFolder(const QByteArray& path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isOwn(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && info.st_uid == ::geteuid();
}

// Removes a file, link or whole folder; never follows a link. Errors are ignored:
// a leftover hidden item is better than a failed export.
void removeItem(const QString& path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return;
    if (S_ISDIR(info.st_mode))
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

// Where the records of the exports under way are: one file per export, named
// after its item's UUID, holding the item's path and locked while it runs.
QString recordFolder() { return Paths::dataHome() + QStringLiteral("/Tezmorin/exports"); }

// A record holds one path; anything longer is not one of ours.
constexpr qsizetype maxRecordBytes = PATH_MAX;

// The records folder, open, when it is a folder of the user's that others cannot
// change; -1 otherwise. A link there leads to a folder that is not ours to clean.
int openRecordFolder()
{
    const QByteArray name = QFile::encodeName(recordFolder());
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 022) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// The same, made owner-only first (created when missing); never through a link.
int prepareRecordFolder()
{
    struct stat info {};
    if (::lstat(QFile::encodeName(recordFolder()).constData(), &info) == 0 && !S_ISDIR(info.st_mode))
        return -1;
    if (!PrivateFolder::prepare(recordFolder()).isEmpty())
        return -1;
    return openRecordFolder();
}

// The name a record gets: its item's UUID as QUuid writes it, upper case.
bool isRecordName(const QString& name)
{
    return name.size() == 36 && QUuid(name).toString(QUuid::WithoutBraces).toUpper() == name;
}

// Whether `path` names the item the record `uuid` was made for: a hidden
// ".tezmorin-export-<uuid>" in an absolute folder, with at most an extension.
bool isItemOf(const QString& path, const QString& uuid)
{
    static const QRegularExpression extension(QStringLiteral("\\A(\\.[A-Za-z0-9]+)?\\z"));
    const QFileInfo info(path);
    const QString stem = ExportTempItem::namePrefix() + uuid;
    const QString name = info.fileName();
    // A NUL would end the path the system is given before the name checked here.
    return info.isAbsolute() && !path.contains(QChar(u'\0')) && name.startsWith(stem)
        && extension.match(QStringView(name).sliced(stem.size())).hasMatch();
}

// The item a record names: empty for a record its export had no time to fill;
// none when the record holds anything else.
std::optional<QString> itemOf(int record, const QString& uuid)
{
    QByteArray bytes(maxRecordBytes + 1, Qt::Uninitialized);
    const ssize_t length = ::read(record, bytes.data(), size_t(bytes.size()));
    if (length < 0 || length > maxRecordBytes)
        return std::nullopt;
    const QString item = QFile::decodeName(bytes.first(qsizetype(length)));
    if (!item.isEmpty() && !isItemOf(item, uuid))
        return std::nullopt;
    return item;
}

// Removes the record `name` in `folder`, and the item it names, when the record is
// one of ours and no export holds its lock. Anything else there stays as it is.
void removeIfAbandoned(int folder, const QByteArray& name)
{
    const QString uuid = QFile::decodeName(name);
    if (!isRecordName(uuid))
        return;
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    // A record still locked is an export under way, in this process or another.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        if (const std::optional<QString> item = itemOf(fd, uuid)) {
            if (!item->isEmpty() && isOwn(*item))
                removeItem(*item);
            ::unlinkat(folder, name.constData(), 0);
        }
    }
    ::close(fd);
}

// The names in the open folder `folder`, which stays open.
std::vector<QByteArray> namesIn(int folder)
{
    std::vector<QByteArray> names;
    const int listed = ::dup(folder);
    DIR* const entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return names;
    }
    while (const dirent* entry = ::readdir(entries))
        names.emplace_back(entry->d_name);
    ::closedir(entries);
    return names;
}

}  // namespace

ExportTempItem::ExportTempItem(const QString& destination, const QString& suffix)
    : m_destination(QFileInfo(destination).absoluteFilePath())
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_path = QFileInfo(m_destination).absolutePath() + QLatin1Char('/') + namePrefix() + uuid + suffix;
    // Without a record the export still runs; only a kill would leave its item.
    m_folderFd = prepareRecordFolder();
    if (m_folderFd < 0)
        return;
    m_recordName = QFile::encodeName(uuid);
    m_recordFd = ::openat(m_folderFd, m_recordName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const QByteArray path = QFile::encodeName(m_path);
    if (m_recordFd < 0 || ::flock(m_recordFd, LOCK_EX) != 0
        || ::write(m_recordFd, path.constData(), size_t(path.size())) != path.size())
        dropRecord();
}

ExportTempItem::~ExportTempItem()
{
    removeItem(m_path);
    dropRecord();
}

void ExportTempItem::dropRecord()
{
    if (m_recordFd >= 0) {
        ::unlinkat(m_folderFd, m_recordName.constData(), 0);
        ::close(m_recordFd);
        m_recordFd = -1;
    }
    if (m_folderFd >= 0) {
        ::close(m_folderFd);
        m_folderFd = -1;
    }
}

void ExportTempItem::removeAbandoned()
{
    const int folder = openRecordFolder();
    if (folder < 0)
        return;
    // Names first: removing while reading the folder may skip entries.
    for (const QByteArray& name : namesIn(folder))
        removeIfAbandoned(folder, name);
    ::close(folder);
}

QString ExportTempItem::namePrefix() { return QStringLiteral(".tezmorin-export-"); }

tl::expected<void, Failure> ExportTempItem::moveIntoPlace()
{
    const QByteArray from = QFile::encodeName(m_path);
    const QByteArray to = QFile::encodeName(m_destination);
    // A file never takes the place of a whole folder.
    if (isFolder(to) && !isFolder(from))
        return failed(Failure::system(QString::fromLocal8Bit(std::strerror(EISDIR))));
    // An exchange replaces a file or a whole package in one step; the old item
    // lands at our path and goes with the destructor.
    if (exists(to)) {
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
            return {};
        if (errno != EINVAL && errno != ENOSYS)
            return failed(Failure::system(QString::fromLocal8Bit(std::strerror(errno))));
        // File systems without exchange: a plain rename still replaces a file.
    }
    if (std::rename(from.constData(), to.constData()) != 0)
        return failed(Failure::system(QString::fromLocal8Bit(std::strerror(errno))));
    return {};
}

}  // namespace tz
