#include "RelativeDate.h"

#include <cmath>

namespace tz::RelativeDate {
namespace {

struct Unit {
    qint64 seconds;
    const char* singular;
    const char* plural;
};

constexpr Unit units[] = {
    {365 * 86400, "yr", "yr"}, {7 * 86400, "wk", "wk"}, {86400, "day", "days"},
    {3600, "hr", "hr"},        {60, "min", "min"},      {1, "sec", "sec"},
};

QString amount(qint64 count, const Unit& unit)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? unit.singular : unit.plural);
}

}  // namespace

QString text(ReferenceTime date, ReferenceTime now)
{
    // A clip dated in the future (the clock went back) reads like one as far in the past.
    const qint64 elapsed = qint64(std::floor(std::abs(now - date)));
    constexpr int count = int(std::size(units));
    for (int i = 0; i < count; ++i) {
        const qint64 major = elapsed / units[i].seconds;
        if (major == 0 && i + 1 < count)
            continue;
        QString result = amount(major, units[i]);
        if (i + 1 < count) {
            const qint64 minor = (elapsed % units[i].seconds) / units[i + 1].seconds;
            if (minor > 0)
                result += QStringLiteral(", ") + amount(minor, units[i + 1]);
        }
        return result;
    }
    return {};
}

}  // namespace tz::RelativeDate
