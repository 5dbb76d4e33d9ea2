// Feeds arbitrary bytes to the HTML reader (libgumbo within its budget): a
// result or nothing, never a crash, hang or exhaustion. What it reads,
// written as HTML and read again, keeps its text.
#include "richtext/HtmlReader.h"
#include "richtext/HtmlWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// HTML has no form for the C1 controls; the writer puts U+FFFD instead.
QString comparable(QString text)
{
    for (QChar& c : text)
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9F)
            c = QChar(QChar::ReplacementCharacter);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<tz::RichText> text = tz::HtmlReader::read(bytes);
    if (!text)
        return 0;
    const std::optional<tz::RichText> again = tz::HtmlReader::read(tz::HtmlWriter::write(*text));
    if (!again || again->plainString() != comparable(text->plainString()))
        std::abort();
    return 0;
}
