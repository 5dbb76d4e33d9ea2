#pragma once

#include "Clip.h"
#include "ClipCoding.h"

#include <QUuid>

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

namespace tz {

// A history's records read in parts on several threads, whichever reader reads
// them, and put together in file order: ids repeated across parts are found, so
// the first record of an id is its clip's, and each part's clips go to their
// place in the store's form.
namespace HistoryParts {

// A clip's id as two integers, which sort far faster than QUuid compares, and
// where the clip lies: its part and its place in the part.
struct IdKey {
    quint64 high, low;
    quint32 part, index;

    IdKey(const QUuid& id, size_t inPart, size_t at);
    bool sameId(const IdKey& other) const { return high == other.high && low == other.low; }
    // By id, then in file order.
    bool operator<(const IdKey& other) const
    {
        return std::tie(high, low, part, index) < std::tie(other.high, other.low, other.part, other.index);
    }
};

// What one part's records read to.
struct PartRead {
    std::vector<Clip> clips;
    std::vector<ClipCoding::RecordSpan> spans;
    // The encodings of the records spelled otherwise, one after the other, and
    // for each such record its place in `spans` and where its encoding lies.
    QByteArray encodings;
    std::vector<std::tuple<size_t, qsizetype, qsizetype>> respelled;
    std::vector<IdKey> keys;  // sorted
    // The clips whose id an earlier record has; none when no id repeats.
    std::vector<bool> repeated;
    bool complete = false;
};

// How many parts records of `bytes` in all are read in (partsFor): none much
// smaller than a megabyte.
size_t partCount(size_t bytes);

// Adds where `record`, read to `clip`, lies: `offset` in the document. A record
// the encoder spells otherwise keeps the encoding; `scratch` holds it.
void addSpan(PartRead& read, const Clip& clip, std::string_view record, qint64 offset, QByteArray& scratch);

// Marks the part `partNumber`, read whole, complete, with its ids sorted.
void finishPart(PartRead& read, size_t partNumber);

// Reads `count` parts with `read` on several threads, while `meanwhile` (when
// given) runs on one more; then marks the ids that repeat. None when a part is
// not complete.
std::optional<std::vector<PartRead>> readAll(size_t count, const std::function<PartRead(size_t part)>& read,
                                             const std::function<void()>& meanwhile = {});
// Ids are unique in the history: the first record wins.
void markRepeatedIds(std::vector<PartRead>& reads);
// The clips a part keeps.
size_t keptCount(const PartRead& read);

// The clips kept, in file order, moved out of the parts; `records` (when given)
// gets the span of each one's record.
std::vector<Clip> clips(std::vector<PartRead>& reads, std::vector<ClipCoding::RecordSpan>* records);
// The same into `history`, whose clips may already hold blank clips for them
// (made while the parts were read); its index is made meanwhile, and its
// respelled records are gathered.
void assemble(std::vector<PartRead>& reads, ClipCoding::LoadedHistory& history,
              std::vector<ClipCoding::RecordSpan>* records);

}  // namespace HistoryParts
}  // namespace tz
