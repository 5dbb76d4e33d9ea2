// The history in any form the general reader takes, read in parts on several
// threads (or in one) with where each record lies: ClipCoding::decodeGeneralHistory.
#include "ClipCoding.h"

#include "ClipRecordReader.h"
#include "HistoryParts.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace tz::ClipCoding {
namespace {

using HistoryParts::PartRead;

constexpr size_t none = std::string_view::npos;

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

size_t skipSpace(std::string_view json, size_t at)
{
    while (at < json.size() && isSpace(json[at]))
        ++at;
    return at;
}

// The next quote at or after `from`; `none` when there is none. Most strings are
// short: they are looked through here, and only a long one by memchr.
size_t nextQuote(std::string_view json, size_t from)
{
    constexpr size_t shortString = 32;
    for (const size_t end = std::min(json.size(), from + shortString); from < end; ++from)
        if (json[from] == '"')
            return from;
    const void* found = from < json.size() ? std::memchr(json.data() + from, '"', json.size() - from) : nullptr;
    return found ? size_t(static_cast<const char*>(found) - json.data()) : none;
}

// Just past the closing quote of the string that opens at `at`; `none` when it
// does not close. A quote after an odd run of backslashes is escaped.
size_t stringEnd(std::string_view json, size_t at)
{
    for (size_t from = at + 1; from < json.size();) {
        const size_t quote = nextQuote(json, from);
        if (quote == none)
            return none;
        size_t backslashes = 0;
        while (quote - backslashes > at + 1 && json[quote - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return quote + 1;
        from = quote + 1;
    }
    return none;
}

// Just past the bracket that closes the object or array opening at `at`, counting
// brackets outside strings; `none` when it does not close.
size_t valueEnd(std::string_view json, size_t at)
{
    size_t depth = 0;
    for (size_t i = at; i < json.size();) {
        const char c = json[i];
        if (c == '"') {
            i = stringEnd(json, i);
            if (i == none)
                return none;
            continue;
        }
        if (c == '{' || c == '[')
            ++depth;
        else if ((c == '}' || c == ']') && --depth == 0)
            return i + 1;
        ++i;
    }
    return none;
}

// Where a record likely starts at or after `from`: an object after a comma whose
// first member is not a payload's representation map. In a valid document such
// text never lies inside a string (its quote would end the string, and a name
// cannot follow), but it may be an object inside a record's extra member: the
// parts read from these starts show whether each began where the one before ended.
size_t likelyRecordStart(std::string_view json, size_t from)
{
    constexpr std::string_view payloadMember = R"("representations")";
    for (size_t at = from; at < json.size(); ++at) {
        const void* found = std::memchr(json.data() + at, '{', json.size() - at);
        if (!found)
            return none;
        at = size_t(static_cast<const char*>(found) - json.data());
        size_t before = at;
        while (before > 0 && isSpace(json[before - 1]))
            --before;
        const size_t name = skipSpace(json, at + 1);
        if (before > 0 && json[before - 1] == ',' && name < json.size() && json[name] == '"'
            && !json.substr(name).starts_with(payloadMember))
            return at;
    }
    return none;
}

// How many records the document likely holds, counted as likelyRecordStart finds
// them (the first has no comma before it).
size_t likelyRecordCount(std::string_view json)
{
    size_t count = 1;
    for (size_t at = likelyRecordStart(json, 0); at != none; at = likelyRecordStart(json, at + 1))
        ++count;
    return count;
}

// What a part's reading found beyond its records.
struct PartEnd {
    size_t next = none;  // where the element after its last one starts
    bool closed = false;  // the array ended, with nothing but white space after it
};

// Reads the elements from `from` (where one starts) to the first that starts at or
// after `until`: complete when each is a clip record and the text between them is
// the array's.
PartRead readPart(std::string_view json, size_t from, size_t until, size_t partNumber, bool withSpans, PartEnd& end)
{
    PartRead read;
    constexpr size_t shortRecord = 200;  // an estimate: a vector grows past it in a few steps
    read.clips.reserve((until - from) / shortRecord + 1);
    if (withSpans) {
        read.spans.reserve(read.clips.capacity());
        // Records in another layout are all encoded anew, each no longer than it is
        // written, mostly: the encodings seldom have to move as they grow.
        read.encodings.reserve(qsizetype(std::min(until, json.size()) - from));
    }
    ClipRecordReader reader;
    QByteArray encoding;
    size_t at = from;
    while (at < until) {
        const size_t recordEnd = at < json.size() && json[at] == '{' ? valueEnd(json, at) : none;
        if (recordEnd == none)
            return read;
        const std::string_view record = json.substr(at, recordEnd - at);
        std::optional<Clip> clip = reader.read(record, json.size() - recordEnd);
        if (!clip)
            return read;
        if (withSpans)
            HistoryParts::addSpan(read, *clip, record, qint64(at), encoding);
        read.clips.push_back(std::move(*clip));
        at = skipSpace(json, recordEnd);
        if (at < json.size() && json[at] == ']') {
            end.closed = skipSpace(json, at + 1) == json.size();
            if (!end.closed)
                return read;
            break;
        }
        if (at == json.size() || json[at] != ',')
            return read;
        at = skipSpace(json, at + 1);
    }
    end.next = at;
    HistoryParts::finishPart(read, partNumber);
    return read;
}

// Reads the records in `parts` parts from their likely starts, on several threads;
// none when a part did not begin where the one before ended (or a record does not
// read), which a read in one part from the first record decides.
std::optional<LoadedHistory> readParts(std::string_view json, size_t first, size_t parts,
                                       std::vector<RecordSpan>* records)
{
    std::vector<size_t> starts{first};
    for (size_t part = 1; part < parts; ++part) {
        const size_t start = likelyRecordStart(json, std::max(starts.back() + 1, json.size() * part / parts));
        if (start == none)
            break;
        starts.push_back(start);
    }
    starts.push_back(json.size());
    std::vector<PartEnd> ends(starts.size() - 1);
    LoadedHistory history;
    std::optional<std::vector<PartRead>> reads = HistoryParts::readAll(
        ends.size(),
        [&](size_t part) { return readPart(json, starts[part], starts[part + 1], part, records != nullptr, ends[part]); },
        [&] { history.clips.resize(likelyRecordCount(json), Clip(QUuid(), 0)); });
    if (!reads)
        return std::nullopt;
    for (size_t part = 0; part < ends.size(); ++part)
        if (part + 1 < ends.size() ? ends[part].closed || ends[part].next != starts[part + 1] : !ends[part].closed)
            return std::nullopt;
    HistoryParts::assemble(*reads, history, records);
    return history;
}

}  // namespace

std::optional<LoadedHistory> decodeGeneralHistory(std::string_view json, std::vector<RecordSpan>* records,
                                                  bool inParts)
{
    size_t first = skipSpace(json, 0);
    if (first == json.size() || json[first] != '[')
        return std::nullopt;
    first = skipSpace(json, first + 1);
    if (first < json.size() && json[first] == ']')
        return skipSpace(json, first + 1) == json.size() ? std::optional(LoadedHistory()) : std::nullopt;
    return readParts(json, first, inParts ? HistoryParts::partCount(json.size()) : 1, records);
}

}  // namespace tz::ClipCoding
