/*
 * Formats byte counts in decimal units and times in US English for the file previews; sizes of
 * 1000 bytes or more are scaled through KB to EB and trimmed of trailing zeros.
 */
#include "FileFormatting.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace tz::FileFormatting {

QString byteCount(qint64 bytes)
{
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    if (bytes < 0)
        return QStringLiteral("%1 bytes").arg(bytes);
    if (bytes == 1)
        return QStringLiteral("1 byte");
    if (bytes < 1000)
        return QStringLiteral("%1 bytes").arg(bytes);
    // Kilobytes whole, megabytes with one decimal, larger units with two; no trailing zeros.
    static const std::array<const char*, 6> units = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(bytes) / 1000;
    size_t unit = 0;
    // Division goes on while the rounded value would read 1000 or more, so 999,999 bytes give "1
    // MB" instead of "1000 KB". EB is the last unit, so larger values stay in it.
    while (unit + 1 < units.size() && std::round(value) >= 1000) {
        value /= 1000;
        ++unit;
    }
    const int decimals = unit == 0 ? 0 : unit == 1 ? 1 : 2;
    // Example: 1,234,567 bytes are 1.234567 MB, printed as "1.2"; 2,500,000,000 bytes print as
    // "2.50", which is trimmed to "2.5 GB".
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text + QLatin1Char(' ') + QLatin1String(units[unit]);
}

QString dateTime(const QDateTime& time)
{
    // A fixed US English locale keeps the month names and AM/PM the same whatever the system
    // language is.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime local = time.toLocalTime();
    // A no-break space keeps "PM" with its time when the value wraps.
    return english.toString(local, QStringLiteral("MMM d, yyyy")) + QStringLiteral(" at ")
           + english.toString(local, QStringLiteral("h:mm AP")).replace(QLatin1Char(' '), QChar::Nbsp);
}

}  // namespace tz::FileFormatting
