#pragma once

#include "RichText.h"

#include <QByteArray>
#include <QStringList>

namespace tz::RtfWriter {

// Writes RTF: 7-bit ASCII, the same bytes for the same text. Characters
// outside ASCII are \uN escapes; "\n" is \par, U+2028 \line, links are
// HYPERLINK fields. Attachments are left out: plain RTF has none.
QByteArray write(const RichText& text);

// The TXT.rtf of an RTFD: as write(), with attachment i (in text order) as a
// \NeXTGraphic group naming fileNames[i] and its bounds in twips. Attachments
// past the end of `fileNames` are left out.
QByteArray writeRtfdText(const RichText& text, const QStringList& fileNames);

}  // namespace tz::RtfWriter
