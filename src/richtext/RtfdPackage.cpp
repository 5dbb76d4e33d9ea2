/*
 * Reads and writes RTFD package folders. read opens TXT.rtf and gives RtfReader a resolver that
 * reads each named attachment through readEntry. readEntry accepts only single-component names of
 * regular files under a size limit. write builds the package from FlatRtfd::documentWrapper in a
 * new folder beside the destination and syncs each file and the folder. moveIntoPlace then swaps
 * or renames that folder onto the destination, and finally the parent folder is synced.
 */
#include "RtfdPackage.h"

#include "FlatRtfd.h"
#include "RtfReader.h"
#include "RtfdFileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <optional>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tz::RtfdPackage {
namespace {

// A shift by 20 counts in MiB: 64 MiB for the text and 512 MiB for each attachment.
constexpr qint64 maxTextBytes = 64LL << 20;
constexpr qint64 maxAttachmentBytes = 512LL << 20;

// A regular file of the folder, never through a symbolic link; none otherwise.
std::optional<QByteArray> readEntry(const QDir& folder, const QString& name, qint64 limit)
{
    if (!RtfdFileNames::isSingleComponent(name))
        return std::nullopt;
    const QString path = folder.filePath(name);
    const QByteArray native = QFile::encodeName(path);
    // O_NOFOLLOW refuses a symbolic link as the last component. O_NONBLOCK keeps a FIFO under that
    // name from blocking the open.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    // fstat checks the file that was actually opened rather than the path, so the type and size
    // tests apply to what gets read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > limit) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    // On success QFile takes the descriptor and closes it later; only after a failed open does
    // this code close it.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // Reading one byte past the limit catches a file that grew after fstat.
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

QString systemError(const QString& what, const QString& path)
{
    // errno must still hold the value the failing call set, so nothing may run between that call
    // and this one.
    return what + QStringLiteral(" ") + path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

bool syncPath(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

tl::expected<void, QString> writeEntry(const QString& folder, const FileWrapper& entry)
{
    // The names come from RtfdFileNames, single components; this only checks again.
    if (!RtfdFileNames::isSingleComponent(entry.name) || entry.isDirectory())
        return tl::make_unexpected(QStringLiteral("Unsafe entry name ") + entry.name);
    QFile file(folder + u'/' + entry.name);
    // NewOnly refuses an existing file, so a second entry with the same name fails instead of
    // overwriting the first.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return tl::make_unexpected(QStringLiteral("Cannot create ") + file.fileName() + QStringLiteral(": ")
                                   + file.errorString());
    // fsync after flush puts the bytes on disk before the folder is moved into place.
    if (file.write(entry.contents) != entry.contents.size() || !file.flush() || ::fsync(file.handle()) != 0)
        return tl::make_unexpected(QStringLiteral("Cannot write ") + file.fileName() + QStringLiteral(": ")
                                   + file.errorString());
    return {};
}

bool removeAll(const QString& path)
{
    const QFileInfo info(path);
    // A symbolic link to a folder is removed as a link, not followed into its target.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

// Moves the finished folder to the destination. An existing destination is
// swapped with it in one step where the file system can, then removed.
tl::expected<void, QString> moveIntoPlace(const QString& finished, const QString& destination)
{
    const QByteArray from = QFile::encodeName(finished);
    const QByteArray to = QFile::encodeName(destination);
    struct stat existing {};
    // When there is no destination yet, a plain rename is enough.
    if (::lstat(to.constData(), &existing) != 0) {
        if (::rename(from.constData(), to.constData()) != 0)
            return tl::make_unexpected(systemError(QStringLiteral("Cannot move the package to"), destination));
        return {};
    }
    // RENAME_EXCHANGE swaps both names at once, so the destination is never missing.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        removeAll(finished);  // now the old contents
        return {};
    }
    // No exchange on this file system: move the old one aside first.
    const QString aside = finished + QStringLiteral("-old");
    const QByteArray asideName = QFile::encodeName(aside);
    if (::rename(to.constData(), asideName.constData()) != 0)
        return tl::make_unexpected(systemError(QStringLiteral("Cannot replace"), destination));
    if (::rename(from.constData(), to.constData()) != 0) {
        const QString error = systemError(QStringLiteral("Cannot move the package to"), destination);
        ::rename(asideName.constData(), to.constData());
        return tl::make_unexpected(error);
    }
    removeAll(aside);
    return {};
}

}  // namespace

std::optional<RichText> read(const QString& folder)
{
    const QDir dir(folder);
    const std::optional<QByteArray> text = readEntry(dir, RtfdFileNames::textFile, maxTextBytes);
    if (!text)
        return std::nullopt;
    const AttachmentResolver resolver = [&dir](const QString& name) {
        return readEntry(dir, name, maxAttachmentBytes);
    };
    // An allocation failure while parsing gives none instead of propagating.
    try {
        return RtfReader::read(*text, resolver);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

namespace {

tl::expected<void, QString> writePackage(const RichText& text, const QString& folder, const QString& staging)
{
    const QFileInfo target(folder);
    const QString parent = target.absolutePath();
    const QString name = target.fileName();
    // A path ending in "." or ".." names no entry that could be replaced.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return tl::make_unexpected(QStringLiteral("Not a package path: ") + folder);
    FileWrapper document;
    try {
        document = FlatRtfd::documentWrapper(text);
    } catch (const std::bad_alloc&) {
        return tl::make_unexpected(QStringLiteral("Out of memory"));
    }
    // Removed with everything in it unless it is moved into place; a staging
    // folder the caller names is the caller's to remove.
    std::optional<QTemporaryDir> temporary;
    QString building = staging;
    if (staging.isEmpty()) {
        // The hidden folder sits in the same parent, which keeps it on the same file system, as
        // rename requires.
        temporary.emplace(parent + QStringLiteral("/.") + name + QStringLiteral("-XXXXXX"));
        if (!temporary->isValid())
            return tl::make_unexpected(QStringLiteral("Cannot create a folder in ") + parent + QStringLiteral(": ")
                                       + temporary->errorString());
        building = temporary->path();
    } else if (::mkdir(QFile::encodeName(staging).constData(), 0700) != 0) {
        return tl::make_unexpected(systemError(QStringLiteral("Cannot create"), staging));
    }
    for (const FileWrapper& entry : document.children)
        if (auto written = writeEntry(building, entry); !written)
            return written;
    // Sets mode 0755: the owner may write, while group and others may only read and enter.
    if (!QFile::setPermissions(building, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                             | QFileDevice::ReadOther | QFileDevice::ExeOther))
        return tl::make_unexpected(QStringLiteral("Cannot set the permissions of ") + building);
    // Syncing the folder records its entries on disk before the move.
    syncPath(building);
    if (auto moved = moveIntoPlace(building, target.absoluteFilePath()); !moved)
        return moved;
    // After the move the temporary path no longer holds the new package, so auto-removal is turned
    // off to keep it from deleting anything.
    if (temporary)
        temporary->setAutoRemove(false);
    // Syncing the parent makes the rename itself durable.
    syncPath(parent);
    return {};
}

}  // namespace

tl::expected<void, Failure> write(const RichText& text, const QString& folder, const QString& staging)
{
    if (tl::expected<void, QString> written = writePackage(text, folder, staging); !written)
        return failed(Failure::system(written.error()));
    return {};
}

}  // namespace tz::RtfdPackage
