// The compact reader of the history: ClipCoding::decodeCompactClips.
#include "ClipCoding.h"

#include "ClipRecordReading.h"
#include "CompactLayout.h"
#include "HistoryParts.h"
#include "platform/Utf8.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tz::ClipCoding {
namespace {

using ClipRecordReading::completePayloads;
using ClipRecordReading::Interner;
using ClipRecordReading::strictBase64;
using HistoryParts::PartRead;
using HistoryParts::addSpan;
using HistoryParts::assemble;
using HistoryParts::finishPart;
using HistoryParts::markRepeatedIds;
using HistoryParts::readAll;

// The records of one part of the compact form encodeClips writes (no white space,
// members in its order, only the escapes it writes): records separated by commas,
// read straight into clips without a parse tree, so a large history loads without
// touching memory for a copy of the document. What this reader accepts, it reads
// as the general one does; anything else fails, and the general reader decides.
class CompactClipReader {
public:
    // `document`: the whole text, which record offsets count from; `part`: the records
    // to read. Texts that `interner` keeps as keys must outlive it, or it copies them.
    CompactClipReader(std::string_view document, std::string_view part, Interner& interner)
        : m_begin(document.data()), m_at(part.data()), m_end(part.data() + part.size()), m_interner(interner)
    {
    }

    // Reads every record of the part, to its very end, with their spans when asked.
    bool records(PartRead& read, bool withSpans)
    {
        do {
            const char* const start = m_at;
            std::optional<Clip> clip = record();
            if (!clip)
                return false;
            if (withSpans)
                addSpan(read, *clip, std::string_view(start, size_t(m_at - start)), start - m_begin, m_encoding);
            read.clips.push_back(std::move(*clip));
        } while (take(','));
        return m_at == m_end;
    }
    // The part as one record.
    std::optional<Clip> single()
    {
        std::optional<Clip> clip = record();
        return clip && m_at == m_end ? std::move(clip) : std::nullopt;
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
        if (!take(CompactLayout::idMember) || !string(id))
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
    QByteArray m_encoding;
    Interner& m_interner;
};

// The records can be split into parts without reading them (CompactLayout).
using CompactLayout::recordOpening;
using CompactLayout::recordStart;

// The records between the array's brackets in parts of about equal size, each
// starting at a record (or, for a document that is not the compact form, wherever
// the split falls: the reader then refuses it).
std::vector<std::string_view> recordParts(std::string_view body)
{
    const size_t wanted = HistoryParts::partCount(body.size());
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

PartRead readPart(std::string_view json, std::string_view part, size_t partNumber, bool withSpans)
{
    PartRead read;
    if (part.empty()) {  // an empty array
        read.complete = true;
        return read;
    }
    if (!part.starts_with(recordOpening) || !simdjson::validate_utf8(part.data(), part.size()))
        return read;
    // No record is shorter than this: the reservation is an upper bound, and
    // untouched capacity costs no memory.
    constexpr size_t shortestRecord = 100;
    read.clips.reserve(part.size() / shortestRecord + 1);
    if (withSpans)
        read.spans.reserve(read.clips.capacity());
    Interner interner;
    if (CompactClipReader(json, part, interner).records(read, withSpans))
        finishPart(read, partNumber);
    return read;
}

// Where the last record start at or before `at` lies (its comma), as rfind finds
// it, but looking only at braces: rfind compares at every byte, which takes long
// through a large document of another form.
size_t recordStartBefore(std::string_view body, size_t at)
{
    for (size_t end = std::min(at + 2, body.size()); end > 1;) {
        const void* found = ::memrchr(body.data() + 1, '{', end - 1);
        if (!found)
            break;
        const size_t brace = size_t(static_cast<const char*>(found) - body.data());
        if (body.substr(brace - 1).starts_with(recordStart))
            return brace - 1;
        end = brace;
    }
    return std::string_view::npos;
}

// Whether the last record ends as the compact form's do, with its metadata: a
// document of another form is then not searched through for record starts.
bool endsAsCompact(std::string_view body)
{
    if (!body.ends_with("\"}"))
        return false;
    // Back from the metadata's closing quote to its opening one, past escaped quotes.
    size_t quote = body.size() - 2;
    for (;;) {
        const void* found = ::memrchr(body.data(), '"', quote);
        if (!found)
            return false;
        quote = size_t(static_cast<const char*>(found) - body.data());
        size_t backslashes = 0;
        while (quote > backslashes && body[quote - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return body.substr(0, quote).ends_with(",\"metadata\":");
    }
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
        count += at[-1] == CompactLayout::separator && std::string_view(at, size_t(end - at)).starts_with(recordOpening);
    return count;
}

// Reads the records in parts on several threads, while `meanwhile` (when given)
// gets their count on one more; none when a part is not the compact form.
std::optional<std::vector<PartRead>> readParts(std::string_view json, bool withSpans,
                                               const std::function<void(size_t count)>& meanwhile = {})
{
    if (json.size() < 2 || json.front() != CompactLayout::arrayOpen || json.back() != CompactLayout::arrayClose)
        return std::nullopt;
    const std::string_view body = json.substr(1, json.size() - 2);
    // A document of another form is refused at its first record, not after all are read.
    if (!body.empty() && !body.starts_with(recordOpening))
        return std::nullopt;
    const std::vector<std::string_view> parts = recordParts(body);
    return readAll(
        parts.size(), [&](size_t part) { return readPart(json, parts[part], part, withSpans); },
        meanwhile ? std::function<void()>([&] { meanwhile(recordCount(body)); }) : std::function<void()>());
}

}  // namespace

std::optional<std::vector<Clip>> decodeCompactClips(std::string_view json, std::vector<RecordSpan>* records)
{
    std::optional<std::vector<PartRead>> reads = readParts(json, records != nullptr);
    if (!reads)
        return std::nullopt;
    return HistoryParts::clips(*reads, records);
}

std::optional<std::vector<Clip>> decodeNewestClips(std::string_view json, size_t count, size_t withinBytes)
{
    if (json.size() < 2 || json.front() != CompactLayout::arrayOpen || json.back() != CompactLayout::arrayClose
        || count == 0)
        return std::nullopt;
    const std::string_view body = json.substr(1, json.size() - 2);
    if (!endsAsCompact(body))
        return std::nullopt;
    const size_t earliest = body.size() - std::min(body.size(), withinBytes);
    size_t from = body.size();  // where the earliest record taken starts
    for (size_t taken = 0; taken < count; ++taken) {
        // That record's own comma lies just before it: the search starts before that.
        const size_t comma =
            from < 2 ? std::string_view::npos : recordStartBefore(body, from == body.size() ? from : from - 2);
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
    return HistoryParts::clips(reads, nullptr);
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
    assemble(*reads, history, records);
    return history;
}

}  // namespace tz::ClipCoding

namespace tz::ClipRecordReading {

std::optional<Clip> readCompactRecord(std::string_view record, Interner& interner)
{
    // Most records of another form differ at once.
    if (!record.starts_with(CompactLayout::recordOpening) || !simdjson::validate_utf8(record.data(), record.size()))
        return std::nullopt;
    return ClipCoding::CompactClipReader(record, record, interner).single();
}

}  // namespace tz::ClipRecordReading
