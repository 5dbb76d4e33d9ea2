#include "PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tz::PrivateFolder {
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

}  // namespace

QString refusal(const QString& folder, const QString& reason)
{
    return QStringLiteral("Tezmorin does not use the folder “%1”: %2.").arg(folder, reason);
}

QString prepare(const QString& folder)
{
    if (QString error = makeFolders(folder); !error.isEmpty())
        return error;
    const QByteArray name = QFile::encodeName(QDir::cleanPath(folder));
    struct stat info;
    if (::stat(name.constData(), &info) != 0)
        return QStringLiteral("The folder “%1” could not be read: %2").arg(folder, systemError(errno));
    if (info.st_uid != ::geteuid())
        return refusal(folder, QStringLiteral("it belongs to another user"));
    if ((info.st_mode & 077) == 0)
        return {};
    // Ours but open to others: made owner-only. A folder that others can change
    // and that cannot be fixed is refused; one they can only read is still used.
    if (::chmod(name.constData(), info.st_mode & 07700) != 0 && (info.st_mode & 022) != 0)
        return refusal(folder, QStringLiteral("other users can change it"));
    return {};
}

}  // namespace tz::PrivateFolder
