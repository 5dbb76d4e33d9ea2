// The compact reader of the history: ClipCoding::decodeCompactClips.
#include "ClipCoding.h"

#include "ClipRecordReading.h"
#include "platform/Utf8.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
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

// Gives back the pages of a buffer's unused end: a huge page the last clips reached
// is resident as a whole, up to 2 MB beyond them.
void releaseUnused(void* begin, size_t used, size_t length)
{
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(begin) + used + page - 1) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(begin) + length) & ~(page - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

// Reads the compact form encodeClips writes (no white space, members in its order,
// only the escapes it writes) straight into clips, without a parse tree: a large
// history loads without touching memory for a copy of the document. Anything else
// gives none, and the general reader decides; what this reader accepts, it reads
// as the general one does.
class CompactClipReader {
public:
    explicit CompactClipReader(std::string_view json) : m_begin(json.data()), m_at(json.data()), m_end(json.data() + json.size()) {}

    std::optional<std::vector<Clip>> clips(std::vector<RecordSpan>* records)
    {
        if (!simdjson::validate_utf8(m_at, size_t(m_end - m_at)) || !take('['))
            return std::nullopt;
        std::vector<Clip> clips;
        // No record is shorter than this: the reservation is an upper bound, and
        // untouched capacity costs no memory.
        constexpr size_t shortestRecord = 100;
        clips.reserve(size_t(m_end - m_at) / shortestRecord + 1);
        adviseHugePages(clips.data(), clips.capacity() * sizeof(Clip));
        std::vector<RecordSpan> spans;
        if (records)
            spans.reserve(clips.capacity());
        if (!take(']')) {
            do {
                const char* const start = m_at;
                std::optional<Clip> clip = record();
                if (!clip)
                    return std::nullopt;
                if (records)
                    spans.push_back({clip->id, start - m_begin, m_at - start});
                clips.push_back(std::move(*clip));
            } while (take(','));
            if (!take(']'))
                return std::nullopt;
        }
        if (m_at != m_end)
            return std::nullopt;
        dropRepeatedIds(clips);
        releaseUnused(clips.data(), clips.size() * sizeof(Clip), clips.capacity() * sizeof(Clip));
        if (records)
            *records = std::move(spans);  // in file order; a repeated id has a record per copy
        return clips;
    }

private:
    // Ids are unique in the history: the first record wins. Found once all clips are
    // read, in one block of memory: a set grown beside the clips would leave holes
    // among them that the history keeps for its lifetime.
    static void dropRepeatedIds(std::vector<Clip>& clips)
    {
        std::vector<std::pair<QUuid, size_t>> order;
        order.reserve(clips.size());
        for (size_t i = 0; i < clips.size(); ++i)
            order.emplace_back(clips[i].id, i);
        std::sort(order.begin(), order.end());
        std::vector<bool> repeated;
        for (size_t i = 1; i < order.size(); ++i) {
            if (order[i].first != order[i - 1].first)
                continue;
            repeated.resize(clips.size());
            repeated[order[i].second] = true;
        }
        if (repeated.empty())
            return;
        size_t kept = 0;
        for (size_t i = 0; i < clips.size(); ++i) {
            if (repeated[i])
                continue;
            if (kept != i)
                clips[kept] = std::move(clips[i]);
            ++kept;
        }
        clips.erase(clips.begin() + qsizetype(kept), clips.end());
    }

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
        Payload::Representations map;
        if (!take('}')) {
            do {
                std::string_view type;
                bool lasting = false;
                if (!string(type, &lasting))
                    return std::nullopt;
                const QString key = m_interner.text(type, lasting);
                std::string_view text;
                if (!take(':') || !string(text))
                    return std::nullopt;
                std::optional<QByteArray> bytes = strictBase64(text);
                if (!bytes)
                    return std::nullopt;
                map.insert(key, std::move(*bytes));
            } while (take(','));
            if (!take('}'))
                return std::nullopt;
        }
        if (!take('}'))
            return std::nullopt;
        return Payload(map);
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

}  // namespace

std::optional<std::vector<Clip>> decodeCompactClips(std::string_view json, std::vector<RecordSpan>* records)
{
    return CompactClipReader(json).clips(records);
}

}  // namespace tz::ClipCoding
