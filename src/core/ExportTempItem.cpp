#include "ExportTempItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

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

}  // namespace

ExportTempItem::ExportTempItem(const QString& destination, const QString& suffix)
    : m_destination(QFileInfo(destination).absoluteFilePath())
{
    const QString name = namePrefix() + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + suffix;
    m_path = QFileInfo(m_destination).absolutePath() + QLatin1Char('/') + name;
}

ExportTempItem::~ExportTempItem() { removeItem(m_path); }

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
