#pragma once

#include "Clip.h"
#include "ClipCoding.h"
#include "platform/Failure.h"

#include <QByteArrayView>
#include <QString>

#include <ctime>

#include <deque>
#include <optional>
#include <vector>

namespace tz {

// The saved history: one JSON array of clip records, owner-only.
// Every function runs on the persistence queue, never on the GUI thread.
namespace HistoryFile {

enum class LoadStatus { Loaded, Missing, Unreadable };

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

struct LoadResult {
    LoadStatus status = LoadStatus::Missing;
    std::deque<Clip> clips;
    // The place of each clip's id in `clips`.
    QHash<QUuid, qsizetype> index;
    // Where an unreadable file was moved; empty when nothing was moved.
    QString movedAsidePath;
    // Where each clip's record lies, the file's identity, and the encodings of the
    // records spelled otherwise than the encoder spells them.
    std::vector<ClipCoding::RecordSpan> records;
    FileIdentity identity;
    ClipCoding::Respelled respelled;
};

// Reads and decodes `path`. Only a regular file that the user owns is read; any
// other item at the path (a link, FIFO, device, another user's file), and a file
// that cannot be read or decoded, is moved aside itself as
// "<path>.unreadable-<UTC time>" so that no later save overwrites it.
LoadResult load(const QString& path);
// The newest clips of a large history in the compact form, read from its end in a
// moment; none for any other file, which load() then reads and judges alone.
std::optional<std::vector<Clip>> loadNewest(const QString& path);

// The last step of a launch load, this long after its clips are merged: what the
// load's scratch (the parts read on several threads, or the general reader's whole
// document) left in the heaps goes back to the system. Handing it back holds each
// heap in turn, so it waits until the launch has settled: right after the merge it
// held the GUI thread for up to half a second; three seconds on, it takes about a
// millisecond.
constexpr int releaseLoadScratchDelayMs = 3000;
void releaseLoadScratch();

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
