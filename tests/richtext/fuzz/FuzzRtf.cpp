// Feeds arbitrary bytes to the RTF reader, with and without an RTFD resolver:
// it must return a result or nothing, never crash, hang or run out of memory.
// What it reads must survive the writer: written and read again, the same text
// (without its pictures: plain RTF writes none).
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const tz::AttachmentResolver resolver = [](const QString& name) -> std::optional<QByteArray> {
        if (name.size() % 2)
            return std::nullopt;
        return name.toUtf8();
    };
    (void)tz::RtfReader::read(bytes, resolver);
    const std::optional<tz::RichText> text = tz::RtfReader::read(bytes);
    if (!text)
        return 0;
    const std::optional<tz::RichText> again = tz::RtfReader::read(tz::RtfWriter::write(*text));
    QString withoutPictures = text->plainString();
    withoutPictures.remove(QChar(tz::RichText::attachmentCharacter));
    if (!again || again->plainString() != withoutPictures)
        std::abort();
    return 0;
}
