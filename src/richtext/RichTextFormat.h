#pragma once

#include "RichText.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace tz::RichTextFormat {

// The documents the clip model reads and writes, by pasteboard type:
// "public.rtf", "public.html", "com.apple.flat-rtfd".
enum class Kind { Rtf, Html, FlatRtfd };

// The kind a type identifier names; none for other types.
std::optional<Kind> kindOf(const QString& typeIdentifier);

// Reads untrusted bytes of any thread's choosing; none when they do not parse
// as that kind (see RtfReader, HtmlReader, FlatRtfd). Never throws.
std::optional<RichText> read(Kind kind, const QByteArray& bytes);

// RTF without attachments (plain RTF has none). None only when memory runs out.
std::optional<QByteArray> writeRtf(const RichText& text);
// Flat RTFD: TXT.rtf with a \NeXTGraphic per attachment, and the pictures' files.
std::optional<QByteArray> writeFlatRtfd(const RichText& text);
// UTF-8 HTML, exactly one <img src="data:…"> per attachment in text order.
std::optional<QByteArray> writeHtml(const RichText& text, const QList<QByteArray>* sources = nullptr);

}  // namespace tz::RichTextFormat
