#pragma once

#include <QColor>
#include <QStringView>

namespace tz {

// The whole text read as an unsigned 64-bit base-16 number (an optional leading
// '+'); its lowest 24 bits give red, green and blue, fully opaque. Anything that
// is not such a number, or does not fit in 64 bits, gives opaque black.
QColor colorFromHex(QStringView text);

}  // namespace tz
