// The compact reader of the history: ClipCoding::decodeCompactClips.
#include "ClipCoding.h"

#include "ClipRecordReading.h"
#include "ParallelParts.h"
#include "platform/Utf8.h"

#include <QThreadPool>

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <sys/mman.h>
#include <utility>

namespace tz::ClipCoding {
namespace {

using ClipRecordReading::completePayloads;
using ClipRecordReading::Interner;
using ClipRecordReading::strictBase64;

// A large buffer about to be filled at once goes on huge pages where the system
// allows: a fresh process pays a page fault for every page it touches.
void adviseHugePages(void* begin, size_t length)
{
    constexpr uintptr_t huge = uintptr_t(2) << 20;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(begin) + huge - 1) & ~(huge - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(begin) + length) & ~(huge - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// The records of one part of the compact form encodeClips writes (no white space,
// members in its order, only the escapes it writes): records separated by commas,
// read straight into clips without a parse tree, so a large history loads without
// touching memory for a copy of the document. What this reader accepts, it reads
// as the general one does; anything else fails, and the general reader decides.
class CompactClipReader {
public:
    // `document`: the whole text, which record offsets count from; `part`: the records to read.
    CompactClipReader(std::string_view document, std::string_view part)
        : m_begin(document.data()), m_at(part.data()), m_end(part.data() + part.size())
    {
    }

    // Reads every record of the part, to its very end.
    bool records(std::vector<Clip>& clips, std::vector<RecordSpan>* spans)
    {
        do {
            const char* const start = m_at;
            std::optional<Clip> clip = record();
            if (!clip)
                return false;
            if (spans)
                spans->push_back({clip->id, start - m_begin, m_at - start});
            clips.push_back(std::move(*clip));
        } while (take(','));
        return m_at == m_end;
    }

private:
    bool take(char c)
    {
        if (m_at == m_end || *m_at != c)
            return false;
        ++m_at;
        return true;
    }
    bool take(std::string_view text)
    {
        if (size_t(m_end - m_at) < text.size() || std::memcmp(m_at, text.data(), text.size()) != 0)
            return false;
        m_at += text.size();
        return true;
    }

    // A string's UTF-8 bytes: a view of the document itself, or, when it has escapes,
    // of a scratch buffer that the next string reuses (`lasting` false).
    bool string(std::string_view& out, bool* lasting = nullptr)
    {
        if (!take('"'))
            return false;
        const char* const start = m_at;
        const char* at = start;
        while (at != m_end && *at != '"' && *at != '\\' && uchar(*at) >= 0x20)
            ++at;
        if (at != m_end && *at == '"') {
            out = std::string_view(start, size_t(at - start));
            m_at = at + 1;
            if (lasting)
                *lasting = true;
            return true;
        }
        m_scratch.assign(start, at);
        while (at != m_end && *at != '"') {
            if (uchar(*at) < 0x20)
                return false;
            if (*at != '\\') {
                m_scratch.push_back(*at++);
                continue;
            }
            if (m_end - at < 2)
                return false;
            const char escaped = at[1];
            at += 2;
            switch (escaped) {
            case '"': m_scratch.push_back('"'); break;
            case '\\': m_scratch.push_back('\\'); break;
            case '/': m_scratch.push_back('/'); break;
            case 'n': m_scratch.push_back('\n'); break;
            case 'r': m_scratch.push_back('\r'); break;
            case 't': m_scratch.push_back('\t'); break;
            case 'b': m_scratch.push_back('\b'); break;
            case 'f': m_scratch.push_back('\f'); break;
            case 'u': {
                // The encoder escapes only control characters; others go the general way.
                uint code = 0;
                if (m_end - at < 4 || std::from_chars(at, at + 4, code, 16).ptr != at + 4 || code >= 0x80)
                    return false;
                m_scratch.push_back(char(code));
                at += 4;
                break;
            }
            default: return false;
            }
        }
        if (at == m_end)
            return false;
        m_at = at + 1;
        out = m_scratch;
        if (lasting)
            *lasting = false;
        return true;
    }
    bool sharedText(SharedText& out)
    {
        std::string_view utf8;
        bool lasting = false;
        if (!string(utf8, &lasting))
            return false;
        out = m_interner.shared(utf8, lasting);
        return true;
    }

    // A JSON number read as the general reader reads it: integers as 64-bit
    // integers made double, others correctly rounded; none outside those ranges.
    bool number(double& out)
    {
        const auto digit = [&](const char* at) { return at != m_end && *at >= '0' && *at <= '9'; };
        const char* at = m_at;
        if (at != m_end && *at == '-')
            ++at;
        if (!digit(at))
            return false;
        if (*at++ != '0')
            while (digit(at))
                ++at;
        bool integer = true;
        if (at != m_end && *at == '.') {
            integer = false;
            if (!digit(++at))
                return false;
            while (digit(at))
                ++at;
        }
        if (at != m_end && (*at == 'e' || *at == 'E')) {
            integer = false;
            ++at;
            if (at != m_end && (*at == '+' || *at == '-'))
                ++at;
            if (!digit(at))
                return false;
            while (digit(at))
                ++at;
        }
        if (integer) {
            long long value = 0;
            if (*m_at == '-' && at - m_at == 2 && m_at[1] == '0')
                return false;  // "-0": left to the general reader
            const auto [end, error] = std::from_chars(m_at, at, value);
            if (error != std::errc() || end != at)
                return false;
            out = double(value);
        } else {
            const auto [end, error] = std::from_chars(m_at, at, out);
            if (error != std::errc() || end != at)
                return false;
        }
        m_at = at;
        return true;
    }

    std::optional<Payload> payload()
    {
        if (!take(R"({"representations":{)"))
            return std::nullopt;
        std::vector<Payload::HeldEntry> entries;
        if (!take('}')) {
            do {
                std::string_view type;
                bool lasting = false;
                if (!string(type, &lasting))
                    return std::nullopt;
                SharedText key = m_interner.shared(type, lasting);
                std::string_view text;
                if (!take(':') || !string(text))
                    return std::nullopt;
                std::optional<QByteArray> bytes = strictBase64(text);
                if (!bytes)
                    return std::nullopt;
                entries.emplace_back(std::move(key), std::move(*bytes));
            } while (take(','));
            if (!take('}'))
                return std::nullopt;
        }
        if (!take('}'))
            return std::nullopt;
        return Payload(std::move(entries));
    }

    std::optional<Clip> record()
    {
        Clip clip(QUuid(), 0);
        std::string_view id;
        if (!take(R"({"id":)") || !string(id))
            return std::nullopt;
        clip.id = QUuid::fromString(QUtf8StringView(id.data(), qsizetype(id.size())));
        if (clip.id.isNull() && id != "00000000-0000-0000-0000-000000000000")
            return std::nullopt;
        SharedText source;
        if (!take(R"(,"date":)") || !number(clip.date) || !take(R"(,"source":)") || !sharedText(source)
            || !take(R"(,"payloads":[)"))
            return std::nullopt;
        m_payloads.clear();
        if (!take(']')) {
            do {
                std::optional<Payload> read = payload();
                if (!read)
                    return std::nullopt;
                m_payloads.push_back(std::move(*read));
            } while (take(','));
            if (!take(']'))
                return std::nullopt;
        }
        completePayloads(m_payloads);
        clip.payloads = PayloadList(m_payloads);
        std::string_view title, text;
        bool lasting = false;
        SharedText kind, metadata;
        if (!take(R"(,"title":)") || !string(title, &lasting))
            return std::nullopt;
        if (!lasting)  // the next string reuses the scratch buffer
            title = m_titleScratch.assign(title);
        if (!take(R"(,"kind":)") || !sharedText(kind) || !take(R"(,"searchableText":)") || !string(text))
            return std::nullopt;
        clip.setTitleAndTextUtf8(QByteArrayView(title.data(), qsizetype(title.size())),
                                 QByteArrayView(text.data(), qsizetype(text.size())));
        if (!take(R"(,"metadata":)") || !sharedText(metadata) || !take('}'))
            return std::nullopt;
        clip.setLabels(m_interner.labels(source, kind, metadata));
        return clip;
    }

    const char* const m_begin;
    const char* m_at;
    const char* const m_end;
    std::string m_scratch;
    std::string m_titleScratch;
    std::vector<Payload> m_payloads;  // of the record being read
    Interner m_interner;
};

// In the compact form a comma followed by this starts a record and nothing else:
// inside a string its quote would end the string, and a representation map
// follows a colon. So the records can be split into parts without reading them.
constexpr std::string_view recordStart = R"(,{"id":")";
// The smallest part worth a thread of its own.
constexpr size_t partBytes = size_t(1) << 20;

// The records between the array's brackets in parts of about equal size, each
// starting at a record (or, for a document that is not the compact form, wherever
// the split falls: the reader then refuses it).
std::vector<std::string_view> recordParts(std::string_view body)
{
    const size_t hands = size_t(std::max(1, QThreadPool::globalInstance()->maxThreadCount() - 1));
    // Twice as many parts as hands, so that a thread another program holds up
    // leaves its share to the others.
    const size_t wanted = std::clamp<size_t>(body.size() / partBytes, 1, 2 * hands);
    std::vector<std::string_view> parts;
    size_t from = 0;
    for (size_t n = 1; n < wanted; ++n) {
        const size_t comma = body.find(recordStart, std::max(from, body.size() * n / wanted));
        if (comma == std::string_view::npos)
            break;
        parts.push_back(body.substr(from, comma - from));
        from = comma + 1;
    }
    parts.push_back(body.substr(from));
    return parts;
}

// A clip's id as two integers, which sort far faster than QUuid compares, and
// where the clip lies: its part and its place in the part.
struct IdKey {
    quint64 high, low;
    quint32 part, index;

    explicit IdKey(const QUuid& id, size_t inPart, size_t at)
        : high(quint64(id.data1) << 32 | quint64(id.data2) << 16 | id.data3), low(0), part(quint32(inPart)),
          index(quint32(at))
    {
        std::memcpy(&low, id.data4, sizeof low);
    }
    bool sameId(const IdKey& other) const { return high == other.high && low == other.low; }
    // By id, then in file order.
    bool operator<(const IdKey& other) const
    {
        return std::tie(high, low, part, index) < std::tie(other.high, other.low, other.part, other.index);
    }
};

struct PartRead {
    std::vector<Clip> clips;
    std::vector<RecordSpan> spans;
    std::vector<IdKey> keys;  // sorted
    // The clips whose id an earlier record has; none when no id repeats.
    std::vector<bool> repeated;
    bool complete = false;
};

PartRead readPart(std::string_view json, std::string_view part, size_t partNumber, bool withSpans)
{
    PartRead read;
    if (part.empty()) {  // an empty array
        read.complete = true;
        return read;
    }
    if (!simdjson::validate_utf8(part.data(), part.size()))
        return read;
    // No record is shorter than this: the reservation is an upper bound, and
    // untouched capacity costs no memory.
    constexpr size_t shortestRecord = 100;
    read.clips.reserve(part.size() / shortestRecord + 1);
    if (withSpans)
        read.spans.reserve(read.clips.capacity());
    read.complete = CompactClipReader(json, part).records(read.clips, withSpans ? &read.spans : nullptr);
    if (read.complete) {
        read.keys.reserve(read.clips.size());
        for (size_t i = 0; i < read.clips.size(); ++i)
            read.keys.emplace_back(read.clips[i].id, partNumber, i);
        std::sort(read.keys.begin(), read.keys.end());
    }
    return read;
}

// Ids are unique in the history: the first record wins. The parts' sorted ids
// are merged, so a repeat shows as a key equal to the one before it.
void markRepeatedIds(std::vector<PartRead>& reads)
{
    if (reads.size() == 1 && reads.front().clips.size() < 2)
        return;
    using Head = std::pair<std::vector<IdKey>::const_iterator, std::vector<IdKey>::const_iterator>;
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
            repeated.resize(reads[key.part].clips.size());
            repeated[key.index] = true;
        }
        previous = key;
        if (++head.first == head.second)
            heads.pop_back();
        else
            std::push_heap(heads.begin(), heads.end(), later);
    }
    for (PartRead& read : reads)
        read.keys = {};
}

// How many records the compact form holds between its brackets, counted without
// reading them: one, and one more after each comma that starts a record.
size_t recordCount(std::string_view body)
{
    if (body.empty())
        return 0;
    size_t count = 1;
    const char* const end = body.data() + body.size();
    for (const char* at = body.data() + 1; (at = static_cast<const char*>(std::memchr(at, '{', size_t(end - at))));
         ++at)
        count += at[-1] == ',' && std::string_view(at, size_t(end - at)).starts_with(recordStart.substr(1));
    return count;
}

// Reads the records in parts on several threads, while `meanwhile` (when given)
// gets their count on one more; none when a part is not the compact form.
std::optional<std::vector<PartRead>> readParts(std::string_view json, bool withSpans,
                                               const std::function<void(size_t count)>& meanwhile = {})
{
    if (json.size() < 2 || json.front() != '[' || json.back() != ']')
        return std::nullopt;
    const std::string_view body = json.substr(1, json.size() - 2);
    const std::vector<std::string_view> parts = recordParts(body);
    std::vector<PartRead> reads(parts.size());
    runParts(parts.size() + (meanwhile ? 1 : 0), [&](size_t part) {
        if (part < parts.size())
            reads[part] = readPart(json, parts[part], part, withSpans);
        else
            meanwhile(recordCount(body));
    });
    for (const PartRead& read : reads)
        if (!read.complete)
            return std::nullopt;
    markRepeatedIds(reads);
    return reads;
}

size_t keptCount(const PartRead& read)
{
    return read.clips.size() - size_t(std::count(read.repeated.begin(), read.repeated.end(), true));
}

}  // namespace

std::optional<std::vector<Clip>> decodeCompactClips(std::string_view json, std::vector<RecordSpan>* records)
{
    std::optional<std::vector<PartRead>> reads = readParts(json, records != nullptr);
    if (!reads)
        return std::nullopt;
    size_t count = 0;
    for (const PartRead& read : *reads)
        count += keptCount(read);
    std::vector<Clip> clips;
    clips.reserve(count);
    adviseHugePages(clips.data(), clips.capacity() * sizeof(Clip));
    if (records)
        records->clear();
    for (PartRead& read : *reads) {
        for (size_t i = 0; i < read.clips.size(); ++i)
            if (read.repeated.empty() || !read.repeated[i])
                clips.push_back(std::move(read.clips[i]));
        if (records)  // in file order; a repeated id has a record per copy
            records->insert(records->end(), read.spans.begin(), read.spans.end());
        read = {};
    }
    return clips;
}

std::optional<std::vector<Clip>> decodeNewestClips(std::string_view json, size_t count, size_t withinBytes)
{
    if (json.size() < 2 || json.front() != '[' || json.back() != ']' || count == 0)
        return std::nullopt;
    const std::string_view body = json.substr(1, json.size() - 2);
    const size_t earliest = body.size() - std::min(body.size(), withinBytes);
    size_t from = body.size();  // where the earliest record taken starts
    for (size_t taken = 0; taken < count; ++taken) {
        // That record's own comma lies just before it: the search starts before that.
        const size_t comma =
            from < 2 ? std::string_view::npos : body.rfind(recordStart, from == body.size() ? from : from - 2);
        if (comma == std::string_view::npos) {
            from = 0;  // back to the first record
            break;
        }
        if (comma < earliest && taken > 0)
            break;
        from = comma + 1;
    }
    std::vector<PartRead> reads(1);
    reads[0] = readPart(json, body.substr(from), 0, false);
    if (!reads[0].complete || reads[0].clips.empty())
        return std::nullopt;
    markRepeatedIds(reads);
    std::vector<Clip> clips;
    clips.reserve(keptCount(reads[0]));
    for (size_t i = 0; i < reads[0].clips.size(); ++i)
        if (reads[0].repeated.empty() || !reads[0].repeated[i])
            clips.push_back(std::move(reads[0].clips[i]));
    return clips;
}

std::optional<LoadedHistory> decodeCompactHistory(std::string_view json, std::vector<RecordSpan>* records)
{
    LoadedHistory history;
    // The history's blocks are made while the records are read: each holds a clip
    // made without an id or a clock reading, which the reader's clip replaces.
    const Clip blank(QUuid(), 0);
    std::optional<std::vector<PartRead>> reads =
        readParts(json, records != nullptr, [&](size_t count) { history.clips.resize(count, blank); });
    if (!reads)
        return std::nullopt;
    std::vector<size_t> offsets;
    size_t count = 0;
    for (const PartRead& read : *reads) {
        offsets.push_back(count);
        count += keptCount(read);
    }
    history.clips.resize(count, blank);  // fewer where ids repeat
    // The clips are moved in by part, while the index and the records are made from
    // the ids and spans, which moving a clip leaves as they are.
    const size_t indexPart = reads->size(), spansPart = indexPart + 1;
    runParts(spansPart + 1, [&](size_t part) {
        if (part == indexPart) {
            history.index.reserve(qsizetype(count));
            qsizetype at = 0;
            for (const PartRead& read : *reads)
                for (size_t i = 0; i < read.clips.size(); ++i)
                    if (read.repeated.empty() || !read.repeated[i])
                        history.index.insert(read.clips[i].id, at++);
        } else if (part == spansPart) {
            if (!records)
                return;
            records->clear();
            for (const PartRead& read : *reads)  // in file order; a repeated id has a record per copy
                records->insert(records->end(), read.spans.begin(), read.spans.end());
        } else {
            PartRead& read = (*reads)[part];
            auto to = history.clips.begin() + qsizetype(offsets[part]);
            for (size_t i = 0; i < read.clips.size(); ++i)
                if (read.repeated.empty() || !read.repeated[i])
                    *to++ = std::move(read.clips[i]);
        }
    });
    return history;
}

}  // namespace tz::ClipCoding
