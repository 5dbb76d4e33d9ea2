#pragma once

#include "RichText.h"

#include <QByteArray>

namespace tz::HtmlWriter {

// Writes a UTF-8 HTML document. Each attachment is exactly one
// <img src="data:…"> tag, in text order, whose only attribute holding "src" is
// src in double quotes; PNG, JPEG, GIF and WebP keep their bytes, other
// pictures are converted to PNG (kept as they are when they do not decode; an
// attachment without bytes has src=""). Nothing else can make an "<img": text
// and attribute values are escaped. "\n" is <br>; styles are inline CSS.
QByteArray write(const RichText& text);

}  // namespace tz::HtmlWriter
