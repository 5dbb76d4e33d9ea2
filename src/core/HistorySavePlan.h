#pragma once

#include "HistoryFile.h"
#include "HistoryRecord.h"

#include <QByteArrayView>
#include <QHash>
#include <QUuid>

#include <deque>
#include <optional>
#include <vector>

namespace tz {

// A save of the history's records in the compact layout, worked out without a
// file: the pieces the new file is written from, in order, and where each record
// lies in it once written. Saved records are copied from the previous file,
// consecutive ones as one run with the commas between them; Encoded and Respelled
// ones are written from memory, Respelled encodings lying one after the other as
// one piece.
// Nothing is copied: the pieces point into the previous file and the encodings.
class HistorySavePlan {
public:
    // The plan for `records`, given where their bytes are: `previous`, the open
    // file the last save left (-1 for none), which the copies name; `encoded`, each
    // Encoded record's encoding by id; `respelled`, by record, each Respelled one's
    // encoding after its separator. None when a record's bytes are not given.
    static std::optional<HistorySavePlan> make(const std::deque<HistoryRecord>& records, int previous,
                                               const QHash<QUuid, QByteArrayView>& encoded,
                                               const std::vector<QByteArrayView>& respelled);

    // The marks of the compact layout around and between records (CompactLayout)
    // are one byte each: the offsets count them as such.
    static constexpr qint64 markBytes = 1;

    const std::vector<HistoryFile::Piece>& pieces() const { return m_pieces; }
    // The size of the file the pieces make: the closing bracket follows the last record.
    qint64 size() const { return m_end + markBytes; }
    // Where record `i` lies in that file: up to the separator before the next
    // record, or the last record's end.
    qint64 offsetOf(size_t i) const { return m_offsets[i]; }
    qint64 lengthOf(size_t i) const
    {
        return (i + 1 < m_offsets.size() ? m_offsets[i + 1] - markBytes : m_end) - m_offsets[i];
    }

private:
    HistorySavePlan() = default;

    std::vector<HistoryFile::Piece> m_pieces;
    std::vector<qint64> m_offsets;
    // Where the last record ends, or the opening bracket when there is none.
    qint64 m_end = 0;
};

}  // namespace tz
