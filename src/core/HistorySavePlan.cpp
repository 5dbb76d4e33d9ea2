#include "HistorySavePlan.h"

#include "CompactLayout.h"

namespace tz {
namespace {

// The marks of the compact layout around and between records, one byte each: the
// offsets below count them as such.
const QByteArrayView arrayOpen(&CompactLayout::arrayOpen, 1);
const QByteArrayView separator(&CompactLayout::separator, 1);
const QByteArrayView arrayClose(&CompactLayout::arrayClose, 1);
constexpr qint64 markBytes = 1;

}  // namespace

std::optional<HistorySavePlan> HistorySavePlan::make(const std::deque<HistoryRecord>& records, int previous,
                                                     const QHash<QUuid, QByteArrayView>& encoded,
                                                     const std::vector<QByteArrayView>& respelled)
{
    using State = HistoryRecord::State;
    HistorySavePlan plan;
    plan.m_offsets.reserve(records.size());
    plan.write(arrayOpen);
    plan.m_end = markBytes;
    for (size_t i = 0; i < records.size(); ++i) {
        const HistoryRecord& record = records[i];
        const bool first = i == 0;
        // Every record but the first follows its separator.
        const qint64 offset = plan.m_end + (first ? 0 : markBytes);
        qint64 length = record.length;
        if (record.state == State::Saved) {
            if (previous < 0)
                return std::nullopt;
            plan.copy(previous, record.offset, length, first);
        } else if (record.state == State::Encoded) {
            const auto found = encoded.constFind(record.id);
            if (found == encoded.constEnd())
                return std::nullopt;
            if (!first)
                plan.write(separator);
            plan.write(*found);
            length = found->size();
        } else {
            // The encoding holds its separator, so that a run of them is one piece.
            if (i >= respelled.size() || respelled[i].size() <= markBytes)
                return std::nullopt;
            plan.writeJoined(first ? respelled[i].sliced(markBytes) : respelled[i]);
            length = respelled[i].size() - markBytes;
        }
        plan.m_offsets.push_back(offset);
        plan.m_end = offset + length;
    }
    plan.write(arrayClose);
    return plan;
}

qint64 HistorySavePlan::size() const
{
    return m_end + markBytes;  // the closing bracket
}

qint64 HistorySavePlan::lengthOf(size_t i) const
{
    // Up to the separator before the next record, or the last record's end.
    return (i + 1 < m_offsets.size() ? m_offsets[i + 1] - markBytes : m_end) - m_offsets[i];
}

void HistorySavePlan::write(QByteArrayView bytes)
{
    m_pieces.push_back({bytes});
}

void HistorySavePlan::writeJoined(QByteArrayView bytes)
{
    // One piece per record would take more memory than the records.
    HistoryFile::Piece* const last = m_pieces.empty() ? nullptr : &m_pieces.back();
    if (last && last->source < 0 && last->bytes.data() + last->bytes.size() == bytes.data())
        last->bytes = QByteArrayView(last->bytes.data(), last->bytes.size() + bytes.size());
    else
        write(bytes);
}

void HistorySavePlan::copy(int previous, qint64 offset, qint64 length, bool first)
{
    // A record that followed the one before in the previous file extends its run,
    // the comma between them included: the only byte between two records is one.
    HistoryFile::Piece* const last = m_pieces.empty() ? nullptr : &m_pieces.back();
    if (last && last->source == previous && last->offset + last->length + markBytes == offset) {
        last->length = offset + length - last->offset;
        return;
    }
    if (!first)
        write(separator);
    m_pieces.push_back({{}, previous, offset, length});
}

}  // namespace tz
