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

// The width the date column gives `text`: measured with every digit as wide as
// the widest one, so the column (and the title's cut beside it) stays put
// while the seconds tick.
qreal columnWidth(const QString& text, const QFontMetricsF& metrics);

}  // namespace RelativeDate
}  // namespace tz
