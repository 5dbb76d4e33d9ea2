#include "RelativeDate.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace tz::RelativeDate {
namespace {

struct Unit {
    qint64 seconds;
    char letter;
    int digits;  // the most a count of it shows beside a larger unit (59s, 23h, 6d); 0: unbounded
};

constexpr Unit units[] = {
    {365 * 86400, 'y', 0}, {7 * 86400, 'w', 2}, {86400, 'd', 1}, {3600, 'h', 2}, {60, 'm', 2}, {1, 's', 2},
};
constexpr int unitCount = int(std::size(units));

QString amount(qint64 count, const Unit& unit) { return QString::number(count) + QLatin1Char(unit.letter); }

// The widest text of the units `text` is written in, digits drawn as `widest`:
// "1m 5s" and "2m" both give "00m 00s", so the column stays put from one
// second to the next and changes only when the largest unit does.
QString widestOfItsUnits(const QString& text, QChar widest)
{
    qsizetype digits = 0;
    while (digits < text.size() && text[digits].isDigit())
        ++digits;
    const auto* unit = digits < text.size()
        ? std::find_if(std::begin(units), std::end(units), [&](const Unit& u) { return text[digits] == QLatin1Char(u.letter); })
        : std::end(units);
    if (unit == std::end(units))
        return text;
    QString shape = QString(std::max<qsizetype>(unit->digits, digits), widest) + QLatin1Char(unit->letter);
    if (const auto* next = unit + 1; next != std::end(units))
        shape += QLatin1Char(' ') + QString(next->digits, widest) + QLatin1Char(next->letter);
    return shape;
}

}  // namespace

QString text(ReferenceTime date, ReferenceTime now)
{
    // A clip dated in the future (the clock went back) reads like one as far in the past.
    const qint64 elapsed = qint64(std::floor(std::abs(now - date)));
    for (int i = 0; i < unitCount; ++i) {
        const qint64 major = elapsed / units[i].seconds;
        if (major == 0 && i + 1 < unitCount)
            continue;
        QString result = amount(major, units[i]);
        if (i + 1 < unitCount) {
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
    return metrics.horizontalAdvance(widestOfItsUnits(text, widest));
}

}  // namespace tz::RelativeDate
