/*
 * Splits a history read across parts of about a megabyte each, read on several threads, and joins
 * what they found. Each part's reader adds clips and their spans (addSpan), then finishPart sorts
 * the part's id keys. readAll runs every part, refuses the whole read when any part stopped short,
 * and marks ids repeated across or within parts so that one record of each id is kept. clips() or
 * assemble() then moves the kept clips out in file order, with their index, spans and respelled
 * encodings. Both empty or move from the parts, so either is called once, after readAll.
 */
#include "HistoryParts.h"

#include "ClipRecordReading.h"
#include "ParallelParts.h"


#include <algorithm>
#include <cstring>
#include <utility>

#include <sys/mman.h>

namespace tz::HistoryParts {
namespace {

// A large buffer about to be filled at once goes on huge pages where the system
// allows: a fresh process pays a page fault for every page it touches.
void adviseHugePages(void* begin, size_t length)
{
    // Only whole 2 MiB pages inside the buffer are advised: the start is rounded up and the end
    // down, so a 5 MiB buffer at 0x1000 gets 0x200000 to 0x400000, and a buffer under 4 MiB may
    // get none.
    constexpr uintptr_t huge = uintptr_t(2) << 20;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(begin) + huge - 1) & ~(huge - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(begin) + length) & ~(huge - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// An empty `repeated` means the part holds no repeated id, since markRepeatedIds sizes it only for
// parts that have one.
bool kept(const PartRead& read, size_t i) { return read.repeated.empty() || !read.repeated[i]; }

// The spans of the clips a part keeps, in file order.
void keptSpans(const PartRead& read, std::vector<ClipCoding::RecordSpan>& records)
{
    if (read.repeated.empty()) {
        records.insert(records.end(), read.spans.begin(), read.spans.end());
        return;
    }
    for (size_t i = 0; i < read.spans.size(); ++i)
        if (kept(read, i))
            records.push_back(read.spans[i]);
}

// The parts' respelled records, by where they lie, their encodings kept.
void gatherRespelled(std::vector<PartRead>& reads, ClipCoding::Respelled& respelled)
{
    respelled = {};
    for (PartRead& read : reads) {
        if (read.respelled.empty())
            continue;
        // The part's encodings move into a block that the respelled views point into; a repeated
        // record's encoding stays in the block but gets no view.
        const QByteArray& block = respelled.blocks.emplace_back(std::move(read.encodings));
        for (const auto& [span, at, length] : read.respelled)
            if (kept(read, span))
                respelled.records.emplace_back(read.spans[span].offset, QByteArrayView(block.constData() + at, length));
        read.respelled = {};
    }
}

}  // namespace

size_t partCount(size_t bytes)
{
    // Parts of one megabyte each, counted by partsFor from the file's bytes.
    constexpr size_t partBytes = size_t(1) << 20;
    return partsFor(bytes, partBytes);
}

// The id is packed into two 64-bit words, data1, data2 and data3 in `high` and the eight data4
// bytes in `low`. The part and place are kept so the merge can find the clip again.
IdKey::IdKey(const QUuid& id, size_t inPart, size_t at)
    : high(quint64(id.data1) << 32 | quint64(id.data2) << 16 | id.data3), low(0), part(quint32(inPart)),
      index(quint32(at))
{
    std::memcpy(&low, id.data4, sizeof low);
}

void addSpan(PartRead& read, const Clip& clip, std::string_view record, qint64 offset, QByteArray& scratch)
{
    const bool exact = ClipRecordReading::encodesAs(clip, record, scratch);
    read.spans.push_back({clip.id, offset, qint64(record.size()), exact});
    // A record not spelled as `scratch` holds is noted with its span's place and appended after a
    // comma, the view starting at that comma: with empty encodings and "abc" in scratch, the entry
    // is at 0 with length 4 over ",abc".
    if (!exact) {
        read.respelled.emplace_back(read.spans.size() - 1, read.encodings.size(), scratch.size() + 1);
        read.encodings.append(',').append(scratch);
    }
}

void finishPart(PartRead& read, size_t partNumber)
{
    // readAll refuses the whole read when any part lacks this mark. The keys are sorted here, on
    // the part's own thread, so the merge only interleaves sorted runs.
    read.complete = true;
    read.keys.reserve(read.clips.size());
    for (size_t i = 0; i < read.clips.size(); ++i)
        read.keys.emplace_back(read.clips[i].id, partNumber, i);
    std::sort(read.keys.begin(), read.keys.end());
}

std::optional<std::vector<PartRead>> readAll(size_t count, const std::function<PartRead(size_t part)>& read,
                                             const std::function<void()>& meanwhile)
{
    std::vector<PartRead> reads(count);
    // One task more than the parts when `meanwhile` is given, so it runs alongside the reads.
    runParts(count + (meanwhile ? 1 : 0), [&](size_t part) {
        if (part < count)
            reads[part] = read(part);
        else
            meanwhile();
    });
    for (const PartRead& part : reads)
        if (!part.complete)
            return std::nullopt;
    markRepeatedIds(reads);
    return reads;
}

// The parts' sorted ids are merged, so a repeat shows as a key equal to the one before it.
void markRepeatedIds(std::vector<PartRead>& reads)
{
    // A single part with fewer than two clips cannot repeat an id.
    if (reads.size() == 1 && reads.front().clips.size() < 2)
        return;
    using Head = std::pair<std::vector<IdKey>::const_iterator, std::vector<IdKey>::const_iterator>;
    // The comparison is reversed so the heap's top is the smallest key among the parts' heads,
    // making one ascending merge.
    const auto later = [](const Head& a, const Head& b) { return *b.first < *a.first; };
    std::vector<Head> heads;
    for (const PartRead& read : reads)
        if (!read.keys.empty())
            heads.emplace_back(read.keys.begin(), read.keys.end());
    std::make_heap(heads.begin(), heads.end(), later);
    std::optional<IdKey> previous;
    while (!heads.empty()) {
        std::pop_heap(heads.begin(), heads.end(), later);
        Head& head = heads.back();
        const IdKey key = *head.first;
        if (previous && key.sameId(*previous)) {
            std::vector<bool>& repeated = reads[key.part].repeated;
            // Sized only for a part with a repeat, so kept() takes an empty vector as nothing
            // repeated.
            repeated.resize(reads[key.part].clips.size());
            repeated[key.index] = true;
        }
        previous = key;
        if (++head.first == head.second)
            heads.pop_back();
        else
            std::push_heap(heads.begin(), heads.end(), later);
    }
    // The keys serve only this merge, so their memory is handed back.
    for (PartRead& read : reads)
        read.keys = {};
}

size_t keptCount(const PartRead& read)
{
    return read.clips.size() - size_t(std::count(read.repeated.begin(), read.repeated.end(), true));
}

std::vector<Clip> clips(std::vector<PartRead>& reads, std::vector<ClipCoding::RecordSpan>* records)
{
    size_t count = 0;
    for (const PartRead& read : reads)
        count += keptCount(read);
    std::vector<Clip> clips;
    clips.reserve(count);
    // With no clips, nothing is reserved and the advice covers no page.
    adviseHugePages(clips.data(), clips.capacity() * sizeof(Clip));
    if (records)
        records->clear();
    for (PartRead& read : reads) {
        for (size_t i = 0; i < read.clips.size(); ++i)
            if (kept(read, i))
                clips.push_back(std::move(read.clips[i]));
        if (records)
            keptSpans(read, *records);
        // Each part is emptied once its clips are moved, before the next part is touched.
        read = {};
    }
    return clips;
}

void assemble(std::vector<PartRead>& reads, ClipCoding::LoadedHistory& history,
              std::vector<ClipCoding::RecordSpan>* records)
{
    // Each part's first place is the sum of the kept counts before it: kept counts 3, 5 and 2 give
    // offsets 0, 3 and 8 and 10 clips.
    std::vector<size_t> offsets;
    size_t count = 0;
    for (const PartRead& read : reads) {
        offsets.push_back(count);
        count += keptCount(read);
    }
    // Made without an id or a clock reading: each is replaced by a part's clip.
    history.clips.resize(count, Clip(QUuid(), 0));
    // The clips are moved in by part, while the index and the records are made from
    // the ids and spans, which moving a clip leaves as they are.
    const size_t indexPart = reads.size(), spansPart = indexPart + 1;
    // One task per part moves its clips into its own range, beside one task for the index and one
    // for the records. The respelled encodings are gathered only when records are wanted.
    runParts(spansPart + 1, [&](size_t part) {
        if (part == indexPart) {
            history.index.reserve(qsizetype(count));
            qsizetype at = 0;
            for (const PartRead& read : reads)
                for (size_t i = 0; i < read.clips.size(); ++i)
                    if (kept(read, i))
                        history.index.insert(read.clips[i].id, at++);
        } else if (part == spansPart) {
            if (!records)
                return;
            records->clear();
            records->reserve(count);
            for (const PartRead& read : reads)
                keptSpans(read, *records);
            gatherRespelled(reads, history.respelled);
        } else {
            PartRead& read = reads[part];
            auto to = history.clips.begin() + qsizetype(offsets[part]);
            for (size_t i = 0; i < read.clips.size(); ++i)
                if (kept(read, i))
                    *to++ = std::move(read.clips[i]);
        }
    });
}

}  // namespace tz::HistoryParts
