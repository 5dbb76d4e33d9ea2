// Feeds arbitrary bytes to the history decoder: it must return a result or
// nothing, never crash, hang or run out of memory; and whatever the compact reader
// accepts, the general reader must read alike.
#include "core/ClipCoding.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto clips = tz::ClipCoding::decodeClips(bytes))
        (void)tz::ClipCoding::encodeClips(*clips);
    // A leading space is not the compact form: decodeClips reads it the general way.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<tz::ClipCoding::RecordSpan> records;
    const auto compact = tz::ClipCoding::decodeCompactClips(text, &records);
    if (!compact)
        return 0;
    if (compact != tz::ClipCoding::decodeClips(' ' + bytes))
        std::abort();
    // Read into the store's form, the same clips; the newest, the last ones where no id repeats.
    const auto history = tz::ClipCoding::decodeCompactHistory(text);
    if (!history || !std::equal(history->clips.begin(), history->clips.end(), compact->begin(), compact->end()))
        std::abort();
    const auto newest = tz::ClipCoding::decodeNewestClips(text, 3, size);
    const size_t last = std::min<size_t>(3, compact->size());
    if (records.size() == compact->size() && !compact->empty()
        && (!newest || !std::equal(newest->begin(), newest->end(), compact->end() - qsizetype(last), compact->end())))
        std::abort();
    return 0;
}
