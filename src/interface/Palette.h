#pragma once

#include "core/Preferences.h"

#include <QColor>

namespace tz {

// The colours of one window theme in light or dark appearance. Colours are
// derived on every read; the glass theme shares the orchid colours except for
// its panel.
struct Palette {
    Theme theme = defaultTheme;
    bool dark = false;

    QColor shelf() const;
    QColor panel() const;
    QColor line() const;
    QColor soft() const;
    QColor selected() const;
    QColor accent() const;
    QColor primaryText() const;
    QColor secondaryText() const;

    friend bool operator==(const Palette&, const Palette&) = default;
};

}  // namespace tz
