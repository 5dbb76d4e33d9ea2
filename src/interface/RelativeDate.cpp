#include "RelativeDate.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace tz::RelativeDate {
namespace {

struct Unit {
    qint64 seconds;
    char letter;
};

constexpr Unit units[] = {
    {365 * 86400, 'y'}, {7 * 86400, 'w'}, {86400, 'd'}, {3600, 'h'}, {60, 'm'}, {1, 's'},
};

QString amount(qint64 count, const Unit& unit) { return QString::number(count) + QLatin1Char(unit.letter); }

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
                result += QLatin1Char(' ') + amount(minor, units[i + 1]);
        }
        return result;
    }
    return {};
}

qreal columnWidth(const QString& text, const QFontMetricsF& metrics)
{
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit)
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
            widest = QChar(digit);
    QString shape = text;
    std::replace_if(shape.begin(), shape.end(), [](QChar c) { return c.isDigit(); }, widest);
    return metrics.horizontalAdvance(shape);
}

}  // namespace tz::RelativeDate
