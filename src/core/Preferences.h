#pragma once

#include <QString>

namespace tz {

// The user's preferences, saved as one JSON record.
struct Preferences {
    bool previews = true;
    bool previewRight = true;
    bool newest = true;
    QString theme = QStringLiteral("orchid");
    QString appearance = QStringLiteral("system");
    QString icon = QStringLiteral("feather");
    bool filled = false;
    bool paused = false;
    QString separator;
};

}  // namespace tz
