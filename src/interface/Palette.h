#pragma once

#include <QColor>
#include <QString>

namespace tz {

// The colours of one window theme in light or dark appearance. Colours are
// derived on every read. A theme other than "native", "ink" and "glass"
// (compared exactly) uses the "orchid" colours.
struct Palette {
    QString theme = QStringLiteral("orchid");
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
