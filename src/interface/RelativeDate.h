#pragma once

#include "core/Clip.h"

#include <QString>

class QFontMetricsF;

namespace tz {

// The compact relative time of a history row ("45s", "5m 3s", "2h 10m",
// "3d 4h", "1w 2d", "2y 5w"): the largest unit and, when not zero, the next.
// Unit letters keep every age inside the row's 65-point date column.
namespace RelativeDate {

QString text(ReferenceTime date, ReferenceTime now);

// The width the date column gives `text`: that of the widest text its units
// can make ("00m 00s" for any age in minutes), so the column and the title's
// cut beside it stay put while the date ticks and move only when its largest
// unit changes.
qreal columnWidth(const QString& text, const QFontMetricsF& metrics);

}  // namespace RelativeDate
}  // namespace tz
