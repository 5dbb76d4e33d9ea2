#pragma once

#include "RichText.h"

#include <QByteArray>
#include <QList>

namespace tz::HtmlWriter {

// Writes a UTF-8 HTML document. Each attachment is exactly one
// <img src="data:…"> tag, in text order, whose only attribute holding "src" is
// src in double quotes; PNG, JPEG, GIF and WebP keep their bytes, other
// pictures are converted to PNG (kept as they are when they do not decode; an
// attachment without bytes has src=""). Nothing else can make an "<img": text
// and attribute values are escaped. "\n" is <br>; styles are inline CSS.
// With `sources`, the k-th attachment's src is sources[k] as given instead
// ("" past its end), for a caller that has made the pictures' URIs itself.
QByteArray write(const RichText& text, const QList<QByteArray>* sources = nullptr);

}  // namespace tz::HtmlWriter
