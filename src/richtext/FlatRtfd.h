#pragma once

#include "FileWrapper.h"
#include "RichText.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace tz::FlatRtfd {

// "com.apple.flat-rtfd": a file wrapper serialised as "rtfd", u32 0, then the
// root node; integers are u32 little-endian.

// The wrapper tree; none for anything malformed: a wrong magic, a count, size
// or name past the end, an entry whose node does not fill its size exactly, a
// node kind other than 1 and 3, a name that is not UTF-8, or directories
// nested deeper than 8. The special entries ".", "..", "__@…@__" are not
// children: ".." makes the wrapper a regular file, the preferred-name entries
// set preferredName, the listing "." is ignored.
std::optional<FileWrapper> decode(QByteArrayView bytes);

// The serialised form of a directory wrapper: its children in order, then a
// listing "." (modification time 0, mode 0644), so equal trees give equal bytes.
QByteArray encode(const FileWrapper& directory);

// The rich text of a flat RTFD: the root directory's "TXT.rtf" read as RTF,
// each \NeXTGraphic taking the bytes of the root entry it names (none when
// there is no such regular file). None when the tree does not decode, has no
// TXT.rtf or TXT.rtf is not RTF.
std::optional<RichText> read(QByteArrayView bytes);

// The RTFD document of `text`: TXT.rtf and one file per attachment that has
// bytes, under safe, unique names (RtfdFileNames).
FileWrapper documentWrapper(const RichText& text);

// encode(documentWrapper(text)); none only when memory runs out.
std::optional<QByteArray> write(const RichText& text);

}  // namespace tz::FlatRtfd
