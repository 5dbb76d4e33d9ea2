#pragma once

#include <QtGlobal>

namespace tz {

// A plain colour of rich text, eight bits a channel.
struct Rgb {
    quint8 red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

}  // namespace tz
