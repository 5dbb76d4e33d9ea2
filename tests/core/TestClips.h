#pragma once

#include "core/Clip.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

// The clips of the tests, made in one place.
namespace tz::TestClips {

// A payload from (type, bytes) pairs.
Payload payload(std::initializer_list<Payload::Entry> representations);
// A clip made from `payloads` as capture makes it (kind, title, search text).
Clip clipOf(std::vector<Payload> payloads);
// A clip holding `payloads` untouched and nothing else, for code that reads only them.
Clip bareClip(std::vector<Payload> payloads);
// A plain-text clip as capture makes it.
Clip textClip(const QString& text);
// A plain-text clip with a chosen date, built field by field so that tests decide
// the order of dates.
Clip textClip(const QString& text, ReferenceTime date);
// A clip of one picture (PNG unless the bytes say otherwise), as capture makes it;
// with `date` when given.
Clip imageClip(const QByteArray& bytes, std::optional<ReferenceTime> date = std::nullopt);
// A clip of the file at `path`, as capture makes it.
Clip fileClip(const QString& path);
// `count` text clips dated 0, 1, 2… in history order.
std::vector<Clip> textClips(int count);
// A `size` image filled with one colour, encoded in `format` ("png", "jpeg", …).
QByteArray encodedImage(QSize size, const char* format);

}  // namespace tz::TestClips
