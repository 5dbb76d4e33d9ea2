#pragma once

#include <QDateTime>
#include <QString>

namespace tz {

// How file properties read in the previews: sizes in decimal units as file
// managers count them, dates abbreviated with a short time.
namespace FileFormatting {

// "Zero KB", "1 byte", "999 bytes", "12 KB", "1.2 MB", "1.23 GB"…
QString byteCount(qint64 bytes);
// "Dec 17, 2026 at 5:31 AM", in the local time zone.
QString dateTime(const QDateTime& time);

}  // namespace FileFormatting
}  // namespace tz
