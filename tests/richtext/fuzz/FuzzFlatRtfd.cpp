// Feeds arbitrary bytes to the flat RTFD reader: a result or nothing, never a
// crash, hang or exhaustion. A document it reads, written and read again,
// keeps its text and its attachments.
#include "richtext/FlatRtfd.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)tz::FlatRtfd::decode(bytes);
    const std::optional<tz::RichText> text = tz::FlatRtfd::read(bytes);
    if (!text)
        return 0;
    const std::optional<QByteArray> written = tz::FlatRtfd::write(*text);
    const std::optional<tz::RichText> again = written ? tz::FlatRtfd::read(*written) : std::nullopt;
    if (!again || again->plainString() != text->plainString() || again->attachmentCount() != text->attachmentCount())
        std::abort();
    return 0;
}
