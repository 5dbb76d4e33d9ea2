#include "ExportTempItem.h"

#include "platform/Paths.h"
#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

constexpr qsizetype uuidLength = 36;

// Whether `path` names an item an export makes: a hidden ".tezmorin-export-<UUID>…"
// in an absolute folder. A record never makes anything else go.
bool isExportItem(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype prefix = ExportTempItem::namePrefix().size();
    return info.isAbsolute() && name.startsWith(ExportTempItem::namePrefix()) && name.size() >= prefix + uuidLength
        && !QUuid::fromString(QStringView(name).sliced(prefix, uuidLength)).isNull() && !name.contains(QLatin1Char('/'));
}

}  // namespace

ExportTempItem::ExportTempItem(const QString& destination, const QString& suffix)
    : m_destination(QFileInfo(destination).absoluteFilePath())
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_path = QFileInfo(m_destination).absolutePath() + QLatin1Char('/') + namePrefix() + uuid + suffix;
    // Without a record the export still runs; only a kill would leave its item.
    if (!PrivateFolder::prepare(recordFolder()).isEmpty())
        return;
    m_record = recordFolder() + QLatin1Char('/') + uuid;
    const QByteArray record = QFile::encodeName(m_record);
    m_recordFd = ::open(record.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_recordFd < 0)
        return;
    const QByteArray path = QFile::encodeName(m_path);
    if (::flock(m_recordFd, LOCK_EX) != 0 || ::write(m_recordFd, path.constData(), size_t(path.size())) != path.size()) {
        ::unlink(record.constData());
        ::close(m_recordFd);
        m_recordFd = -1;
    }
}

ExportTempItem::~ExportTempItem()
{
    removeItem(m_path);
    if (m_recordFd >= 0) {
        ::unlink(QFile::encodeName(m_record).constData());
        ::close(m_recordFd);
    }
}

void ExportTempItem::removeAbandoned()
{
    const QDir folder(recordFolder());
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QByteArray record = QFile::encodeName(folder.filePath(name));
        const int fd = ::open(record.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        // A record still locked is an export under way, in this process or another.
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        QByteArray path(4096, Qt::Uninitialized);
        const ssize_t length = ::read(fd, path.data(), size_t(path.size()));
        path.truncate(length > 0 ? qsizetype(length) : 0);
        if (const QString item = QFile::decodeName(path); isExportItem(item))
            removeItem(item);
        ::unlink(record.constData());
        ::close(fd);
    }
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
