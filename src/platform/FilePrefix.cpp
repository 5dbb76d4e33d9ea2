#include "FilePrefix.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tz {

std::optional<FilePrefix> FilePrefix::read(const QString& path, qint64 limit)
{
    // Non-blocking, so a FIFO renamed into place after a check cannot hold us;
    // the type is then checked on what was opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    FilePrefix prefix;
    prefix.fileSize = info.st_size;
    const qint64 wanted = std::clamp<qint64>(std::min<qint64>(limit, info.st_size), 0, limit);
    prefix.bytes.resize(wanted);
    qint64 done = 0;
    while (done < wanted) {
        const ssize_t got = ::read(fd, prefix.bytes.data() + done, size_t(wanted - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;  // the file shrank meanwhile
        done += got;
    }
    ::close(fd);
    prefix.bytes.truncate(done);
    return prefix;
}

}  // namespace tz
