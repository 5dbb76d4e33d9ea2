// Feeds arbitrary bytes to the history decoder: it must return a result or
// nothing, never crash, hang or run out of memory.
#include "core/ClipCoding.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto clips = tz::ClipCoding::decodeClips(bytes))
        (void)tz::ClipCoding::encodeClips(*clips);
    return 0;
}
