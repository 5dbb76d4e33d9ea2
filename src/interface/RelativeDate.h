#pragma once

#include "core/Clip.h"

#include <QString>

namespace tz {

// The compact relative time of a history row ("45 sec", "5 min, 3 sec",
// "2 hr, 10 min", "3 days, 4 hr"): the largest unit and, when not zero, the next.
namespace RelativeDate {

QString text(ReferenceTime date, ReferenceTime now);

}  // namespace RelativeDate
}  // namespace tz
