#pragma once

#include "RichText.h"

#include <QByteArrayView>

#include <cstddef>
#include <optional>

namespace tz::HtmlReader {

// Reads HTML (libgumbo). The charset comes from a byte-order mark; else bytes
// that are valid UTF-8 are UTF-8, whatever a <meta> says; else a <meta> charset
// in the first 1024 bytes; else windows-1252. head, script, style, template and the like are
// not text; blocks and <br> end lines, with no line break after the last
// block; whitespace collapses outside <pre> and CSS white-space: pre*.
// b/strong/i/em/u/s/sub/sup/a/font/h1-h6 and inline CSS give the style.
// The layout keeps the space between blocks (browsers' default margins, or the
// inline style's) and each table's grid, borders and padding; a table's text
// reads row by row, cells parted by tabs.
// <img> with a data: URI becomes an attachment "image.<ext>"; every other
// image is dropped, so nothing is ever fetched or opened.
// None for input past 64 MiB, or when the parse passes its memory budget
// (256 MiB + 16 times the input, at most 1 GiB) or its time budget (1 s plus
// 1 s per MiB of the thread's CPU time): tag soup can make gumbo quadratic.
// The layout keeps at most `layoutRecords` paragraph spacings and table cells
// (a few megabytes at the most); past them the rest of the document reads
// without its layout, and a table cut short by them without its grid.
inline constexpr std::size_t maxLayoutRecords = 200'000;
std::optional<RichText> read(QByteArrayView bytes, std::size_t layoutRecords = maxLayoutRecords);

}  // namespace tz::HtmlReader
