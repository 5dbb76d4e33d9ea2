#pragma once

#include "RichText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace tz {

// The bytes of the file an RTFD's \NeXTGraphic names; none when there is no such file.
using AttachmentResolver = std::function<std::optional<QByteArray>(const QString& fileName)>;

namespace RtfReader {

// Reads RTF. Fails only when the bytes do not start with "{\rtf" (after blanks);
// anything else, however broken, gives the text read up to where it stops.
// \NeXTGraphic groups become attachments when `resolver` is set (RTFD), whose
// bytes it supplies; without a resolver they are dropped, as in plain RTF.
// PNG and JPEG \pict pictures become attachments "image.png" / "image.jpg".
// Time and memory are linear in the input; nesting deeper than 1000 groups is skipped.
std::optional<RichText> read(QByteArrayView bytes, const AttachmentResolver& resolver = {});

}  // namespace RtfReader
}  // namespace tz
