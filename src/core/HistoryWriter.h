#pragma once

#include "Clip.h"
#include "HistoryFile.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace tz {

// Saves the history file without encoding a clip twice. Clips never change, so
// the record of a clip written before is copied from the file the last save left
// (checked to be that very file, unchanged) and only new clips are encoded; the
// bytes are the same as a full encoding. Keeps only where each record lies, not
// the records, which the kernel copies from file to file: the history costs no
// more memory for it.
// Runs on the persistence queue only.
class HistoryWriter {
public:
    // What a save writes: every clip's id in history order, and a copy of each clip
    // whose record the last save did not leave, in the same order.
    struct Snapshot {
        std::vector<QUuid> ids;
        std::vector<Clip> fresh;
    };

    // Reads what a save of `clips` to `path` needs, copying only the clips that have
    // no record to copy. `stopped` is asked before each clip; once it
    // says so, the snapshot is abandoned (none).
    std::optional<Snapshot> snapshot(const QString& path, const std::vector<Clip>& clips,
                                     const std::function<bool()>& stopped = {});
    // Takes as its own the records of the file a launch loaded (`identity`, `records`
    // from HistoryFile::load) that are exactly what it would write for `clips`, so
    // the first save copies them too. Nothing once a save has written; nothing when
    // `stopped` says so (asked as in snapshot()).
    void adopt(const QString& path, const HistoryFile::FileIdentity& identity,
               const std::vector<ClipCoding::RecordSpan>& records, const std::vector<Clip>& clips,
               const std::function<bool()>& stopped = {});
    // Writes the snapshot taken last, with the same contract as HistoryFile::save
    // with the clips' JSON array.
    tl::expected<void, Failure> save(const QString& path, const Snapshot& snapshot);
    // Both at once.
    tl::expected<void, Failure> save(const QString& path, const std::vector<Clip>& clips);

    ~HistoryWriter();

private:
    // Where a clip's record lies in the file last written.
    struct Span {
        QUuid id;
        qint64 offset = 0;
        qint64 length = 0;
    };

    // Opens the file the last save left at `path` for reading into m_previous, or
    // forgets the records when there is none or it is not that file any more.
    void openPrevious(const QString& path);
    void closePrevious();
    const Span* previousSpan(const QUuid& id);

    QString m_path;
    HistoryFile::FileIdentity m_written;
    std::vector<Span> m_spans;  // in file order
    int m_previous = -1;
    // Per save: the next span expected, and the lookup built once the order breaks.
    size_t m_next = 0;
    QHash<QUuid, size_t> m_lookup;
};

}  // namespace tz
