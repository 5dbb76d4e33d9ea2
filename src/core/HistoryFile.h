#pragma once

#include "platform/Failure.h"

#include <QByteArrayView>
#include <QString>

#include <ctime>
#include <sys/stat.h>

#include <optional>
#include <vector>

namespace tz {

// The saved history: one JSON array of clip records, owner-only.
// Every function runs on the persistence queue, never on the GUI thread.
namespace HistoryFile {

// What tells one file from another: a file replaced or written since has another.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    timespec modified{};

    friend bool operator==(const FileIdentity& a, const FileIdentity& b)
    {
        return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec
            && a.modified.tv_nsec == b.modified.tv_nsec;
    }
};

// The file at `path` open for reading; -1 unless it is a regular file of the user's
// own. A link is not followed, and a FIFO or device neither blocks the queue nor
// is acted on by opening it. `info` gets the file's status.
int openOwn(const QString& path, struct stat& info);
// Moves the item at `path` (a link itself, never the file it points to) to
// "<path>.unreadable-<UTC time>", where no later save overwrites it: its new path,
// empty when it could not be moved.
QString moveAsideUnreadable(const QString& path);

// Keeps the file at `path` as it is now under "<path>.untrimmed-<UTC time>"
// (a second link to it, or a copy where a link cannot be made), before a limit
// that the user did not set trims the history. The kept file's path: an earlier
// copy when one already holds these bytes.
tl::expected<QString, Failure> keepUntrimmed(const QString& path);

// Removes the "<path>.saving-<UUID>" files that saves stopped midway left. Only
// for the one process that saves this history, before its first save.
void removeLeftovers(const QString& path);

// Prepares the folder owner-only (refusing one that is not the user's), writes
// `json` to a new 0600 file, syncs it and renames it over `path`: an item there is
// replaced, never followed. A failure's detail is the system's report.
tl::expected<void, Failure> save(const QString& path, const QByteArray& json);
// A piece of a file being saved: bytes in memory, or, when `source` is an open
// file, `length` bytes of it from `offset`, written from the page cache where they lie.
struct Piece {
    QByteArrayView bytes;
    int source = -1;
    qint64 offset = 0;
    qint64 length = 0;
};

// The same with the file's bytes given as consecutive pieces; on success `written`
// (when given) is the identity of the file now at `path`.
tl::expected<void, Failure> save(const QString& path, const std::vector<Piece>& pieces,
                                 FileIdentity* written = nullptr);

// The identity of the open file `descriptor`; none when it cannot be told.
std::optional<FileIdentity> identityOf(int descriptor);

}  // namespace HistoryFile
}  // namespace tz
