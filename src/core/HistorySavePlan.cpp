#include "HistorySavePlan.h"

#include "CompactLayout.h"

namespace tz {
namespace {

const QByteArrayView arrayOpen(&CompactLayout::arrayOpen, HistorySavePlan::markBytes);
const QByteArrayView separator(&CompactLayout::separator, HistorySavePlan::markBytes);
const QByteArrayView arrayClose(&CompactLayout::arrayClose, HistorySavePlan::markBytes);

}  // namespace

std::optional<HistorySavePlan> HistorySavePlan::make(const std::deque<HistoryRecord>& records, int previous,
                                                     const QHash<QUuid, QByteArrayView>& encoded,
                                                     const std::vector<QByteArrayView>& respelled)
{
    using State = HistoryRecord::State;
    // Built in locals, which stay in registers: a million records go through here.
    std::vector<HistoryFile::Piece> pieces;
    std::vector<qint64> offsets;
    offsets.reserve(records.size());
    // Consecutive records of the previous file are copied as one run, the commas
    // between them included: the only byte between two records is one.
    qint64 runFrom = 0, runTo = 0;
    const auto flushRun = [&] {
        if (runTo > runFrom)
            pieces.push_back({{}, previous, runFrom, runTo - runFrom});
        runFrom = runTo = 0;
    };
    const auto write = [&](QByteArrayView bytes) {
        flushRun();
        pieces.push_back({bytes});
    };
    // Encodings lying one after the other go as one piece: one per record would
    // take more memory than the records.
    const auto writeJoined = [&](QByteArrayView bytes) {
        flushRun();
        HistoryFile::Piece* const last = pieces.empty() ? nullptr : &pieces.back();
        if (last && last->source < 0 && last->bytes.data() + last->bytes.size() == bytes.data())
            last->bytes = QByteArrayView(last->bytes.data(), last->bytes.size() + bytes.size());
        else
            pieces.push_back({bytes});
    };
    write(arrayOpen);
    qint64 end = markBytes;
    size_t i = 0;
    for (const HistoryRecord& record : records) {
        const bool first = i == 0;
        // Every record but the first follows its separator.
        const qint64 offset = end + (first ? 0 : markBytes);
        qint64 length = record.length;
        if (record.state == State::Saved) {
            if (previous < 0)
                return std::nullopt;
            if (runTo > runFrom && record.offset == runTo + markBytes) {
                runTo = record.offset + length;
            } else {
                if (!first)
                    write(separator);  // which ends the run before
                runFrom = record.offset;
                runTo = record.offset + length;
            }
        } else if (record.state == State::Encoded) {
            const auto found = encoded.constFind(record.id);
            if (found == encoded.constEnd())
                return std::nullopt;
            if (!first)
                write(separator);
            write(*found);
            length = found->size();
        } else {
            // The encoding holds its separator, so that a run of them is one piece.
            if (i >= respelled.size() || respelled[i].size() <= markBytes)
                return std::nullopt;
            writeJoined(first ? respelled[i].sliced(markBytes) : respelled[i]);
            length = respelled[i].size() - markBytes;
        }
        offsets.push_back(offset);
        end = offset + length;
        ++i;
    }
    write(arrayClose);
    HistorySavePlan plan;
    plan.m_pieces = std::move(pieces);
    plan.m_offsets = std::move(offsets);
    plan.m_end = end;
    return plan;
}

}  // namespace tz
