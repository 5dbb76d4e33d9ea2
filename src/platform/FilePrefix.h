#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tz {

// The first bytes of a regular file. Other files (folders, FIFOs, devices,
// sockets) are never read: opening a FIFO alone could block for good, and a
// device can be endless.
struct FilePrefix {
    QByteArray bytes;    // at most the limit asked for
    qint64 fileSize = 0; // the whole file's size when it was opened
    bool isComplete() const { return bytes.size() == fileSize; }

    // None when the path is not a regular file or cannot be opened and read.
    static std::optional<FilePrefix> read(const QString& path, qint64 limit);
};

}  // namespace tz
