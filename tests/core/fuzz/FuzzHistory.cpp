// Feeds arbitrary bytes to the history decoder: it must return a result or
// nothing, never crash, hang or run out of memory; and whatever the compact reader
// accepts, the general reader must read alike.
#include "core/ClipCoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto clips = tz::ClipCoding::decodeClips(bytes))
        (void)tz::ClipCoding::encodeClips(*clips);
    // A leading space is not the compact form: decodeClips reads it the general way.
    if (const auto compact = tz::ClipCoding::decodeCompactClips({reinterpret_cast<const char*>(data), size}))
        if (compact != tz::ClipCoding::decodeClips(' ' + bytes))
            std::abort();
    return 0;
}
