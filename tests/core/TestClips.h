#pragma once

#include "core/Clip.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

namespace tz::TestClips {

// A payload from (type, bytes) pairs.
Payload payload(std::initializer_list<Payload::Entry> representations);
// A plain-text clip with a chosen date, built field by field so that tests decide
// the order of dates.
Clip textClip(const QString& text, ReferenceTime date);
// `count` text clips dated 0, 1, 2… in history order.
std::vector<Clip> textClips(int count);
// A `size` image filled with one colour, encoded in `format` ("png", "jpeg", …).
QByteArray encodedImage(QSize size, const char* format);

}  // namespace tz::TestClips
