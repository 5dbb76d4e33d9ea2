#pragma once

#include <QString>

namespace tz {

// The window theme. The record stores it as its lower-case name.
enum class Theme { Orchid, Native, Ink, Glass };

// The theme of a fresh preferences record, and of a card with no store.
constexpr Theme defaultTheme = Theme::Orchid;

// Light or dark windows, or whatever the desktop shows ("system" in the record).
enum class Appearance { System, Light, Dark };

// The user's preferences, saved as one JSON record.
struct Preferences {
    bool previews = true;
    bool previewRight = true;
    bool newest = true;
    Theme theme = defaultTheme;
    Appearance appearance = Appearance::System;
    QString icon = QStringLiteral("feather");
    bool filled = false;
    bool paused = false;
    QString separator;
};

}  // namespace tz
