#pragma once

#include "Clip.h"
#include "ClipCoding.h"
#include "HistoryFile.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <deque>
#include <optional>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace tz {

// The launch's read of the history file: the file is read by the first reader that
// takes it (the compact reader, else the general reader in parts, else the general
// reader in one part), and the result is the same whichever did. The newest clips
// of a large history can come first, read from its end by the compact reader; the
// whole is then read at the next read(), from the file at the path by then.
// Runs on the persistence queue, never on the GUI thread.
class HistoryLaunchRead {
public:
    // How the caller wants the history.
    enum class Order {
        Whole,        // every clip at once
        NewestFirst,  // a large history's newest clips at once, the whole at the next read()
    };
    // The readers in the order they are tried: one that refuses the file leaves it to the next.
    enum class Reader { Compact, GeneralInParts, GeneralInOnePart };
    // What NewestFirst reads first: from a history in the compact form larger than
    // `fileBytes`, its last `count` records lying within `withinBytes` of its end (at
    // least the last). The launch's: more than a tall window's rows, from no more
    // than a few large pictures' worth of bytes.
    struct Newest {
        qint64 fileBytes = qint64(1) << 20;
        size_t count = 200;
        size_t withinBytes = size_t(8) << 20;
    };

    enum class Status { Loaded, Missing, Unreadable };
    struct Result {
        Status status = Status::Missing;
        // Only the newest clips of the history, without their index or records: the
        // whole comes at the next read().
        bool newestOnly = false;
        // In file order, the first record of each id.
        std::deque<Clip> clips;
        // The place of each clip's id in `clips`.
        QHash<QUuid, qsizetype> index;
        // Where each clip's record lies, and the encodings of the records spelled
        // otherwise than the encoder spells them.
        std::vector<ClipCoding::RecordSpan> records;
        ClipCoding::Respelled respelled;
        HistoryFile::FileIdentity identity;
        // Where an unreadable file was moved; empty when nothing was moved.
        QString movedAsidePath;
    };

    explicit HistoryLaunchRead(QString path, Order order = Order::Whole);
    // `first`: the reader tried first; the launch starts with the compact one.
    HistoryLaunchRead(QString path, Order order, Reader first, Newest newest);
    HistoryLaunchRead(const HistoryLaunchRead&) = delete;
    HistoryLaunchRead& operator=(const HistoryLaunchRead&) = delete;

    // The history, or with NewestFirst its newest clips first. Only a regular file
    // that the user owns is read; any other item at the path (a link, FIFO, device,
    // another user's file), and a file that cannot be read or decoded, is moved aside
    // itself as "<path>.unreadable-<UTC time>" so that no later save overwrites it.
    Result read();
    // The whole history was read: read() has no more to give.
    bool isFinished() const { return m_finished; }

    // A document's clips as read() decodes the file's bytes, starting with `first`.
    static std::optional<ClipCoding::LoadedHistory> decode(std::string_view json,
                                                           std::vector<ClipCoding::RecordSpan>* records = nullptr,
                                                           Reader first = Reader::Compact);

    // The last step of a launch, this long after its clips are merged: what the
    // read's scratch (the parts read on several threads, or the general reader's
    // whole document) left in the heaps goes back to the system. Handing it back
    // holds each heap in turn, so it waits until the launch has settled: right after
    // the merge it held the GUI thread for up to half a second; three seconds on, it
    // takes about a millisecond.
    static constexpr int releaseScratchDelayMs = 3000;
    static void releaseScratch();

private:
    std::optional<std::vector<Clip>> readNewest() const;
    Result readWhole() const;
    std::optional<ClipCoding::LoadedHistory> decodeFile(int fd, off_t size,
                                                        std::vector<ClipCoding::RecordSpan>& records) const;

    const QString m_path;
    const Order m_order;
    const Reader m_first;
    const Newest m_newest;
    bool m_newestRead = false;
    bool m_finished = false;
};

}  // namespace tz
