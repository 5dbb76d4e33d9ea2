/*
 * Builds the About page texts: a version line with a fixed date, using "1.0" when no version is
 * given, and a fixed two-line description.
 */
#include "AboutText.h"

namespace tz::AboutText {

QString versionLine(const QString& shortVersion)
{
    const QString version = shortVersion.isEmpty() ? QStringLiteral("1.0") : shortVersion;
    return QStringLiteral("Version ") + version + QStringLiteral(" · December 11, 2026");
}

QString description()
{
    return QStringLiteral("Clipboard history with ordered stacks\nof text, images, and rich content.");
}

}  // namespace tz::AboutText
