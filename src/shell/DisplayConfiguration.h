#pragma once

#include "platform/ScreenRect.h"

#include <QString>

#include <vector>

namespace tz {

class DisplayIdentity;

// One attached display, as window placement sees it (y-up coordinates).
struct DisplayConfiguration {
    QString id;
    ScreenRect frame;
    // The frame less panels and docks.
    ScreenRect visibleFrame;
    double scale = 1;
    int pixelWidth = 0;
    int pixelHeight = 0;

    bool operator==(const DisplayConfiguration&) const = default;

    // "id:x,y,width,height:scale:pixelWidthxpixelHeight", e.g.
    // "D:0.0,0.0,1440.0,900.0:2.0:2880x1800".
    QString descriptor() const;

    // "v1|" and the descriptors, sorted and joined by "|": the same set of displays
    // gives the same key whatever order the system lists them in.
    static QString key(const std::vector<DisplayConfiguration>& screens);
    // One configuration per screen, in the system's order (primary first).
    static std::vector<DisplayConfiguration> current(const DisplayIdentity& identity);
    // The shortest text that reads back as the same number; whole numbers keep
    // one decimal ("1440.0", "-900.0", "2.0").
    static QString formatNumber(double value);
};

}  // namespace tz
