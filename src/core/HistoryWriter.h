#pragma once

#include "Clip.h"
#include "HistoryFile.h"

#include <QHash>
#include <QString>
#include <QUuid>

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
    // The same contract as HistoryFile::save with the clips' JSON array.
    tl::expected<void, Failure> save(const QString& path, const std::vector<Clip>& clips);

private:
    // Where a clip's record lies in the file last written.
    struct Span {
        QUuid id;
        qint64 offset = 0;
        qint64 length = 0;
    };

    // The file the last save left at `path`, open for reading; -1 when there is none
    // or it is not that file any more.
    int openPrevious(const QString& path) const;
    const Span* previousSpan(const QUuid& id);

    QString m_path;
    HistoryFile::FileIdentity m_written;
    std::vector<Span> m_spans;  // in file order
    // Per save: the next span expected, and the lookup built once the order breaks.
    size_t m_next = 0;
    QHash<QUuid, size_t> m_lookup;
};

}  // namespace tz
