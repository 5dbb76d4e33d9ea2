#include "CssStyle.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace tz::CssStyle {
namespace {

constexpr double minPointSize = 1, maxPointSize = 1000;

// Splits at `separator` outside quotes and parentheses.
QList<QStringView> splitOutside(QStringView text, QChar separator)
{
    QList<QStringView> parts;
    qsizetype start = 0, depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == u'\\')
                ++i;
            else if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            depth = std::max<qsizetype>(depth - 1, 0);
        } else if (c == separator && depth == 0) {
            parts.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    parts.append(text.mid(start));
    return parts;
}

QString unquoted(QStringView value)
{
    QStringView v = value.trimmed();
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    QString out;
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] == u'\\' && i + 1 < v.size())
            ++i;
        out += v[i];
    }
    return out;
}

QString family(QStringView value)
{
    const QList<QStringView> families = splitOutside(value, u',');
    const QString first = unquoted(families.value(0));
    static const char* const systemNames[] = {"system-ui", "-apple-system", "BlinkMacSystemFont", "ui-sans-serif"};
    for (const char* name : systemNames)
        if (first.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return {};
    return first;
}

std::optional<double> fontSize(QStringView value, double parent)
{
    static const struct {
        const char* keyword;
        double points;
    } keywords[] = {{"xx-small", 7},  {"x-small", 7.5}, {"small", 10},   {"medium", 12},
                    {"large", 13.5},  {"x-large", 18},  {"xx-large", 24}, {"xxx-large", 36}};
    for (const auto& entry : keywords)
        if (value.compare(QLatin1String(entry.keyword), Qt::CaseInsensitive) == 0)
            return entry.points;
    if (value.compare(QLatin1String("larger"), Qt::CaseInsensitive) == 0)
        return parent * 1.2;
    if (value.compare(QLatin1String("smaller"), Qt::CaseInsensitive) == 0)
        return parent / 1.2;
    return length(value, parent);
}

int channel(QStringView text)
{
    bool ok = false;
    const QStringView t = text.trimmed();
    if (t.endsWith(u'%')) {
        const double percent = t.chopped(1).toDouble(&ok);
        return ok && std::isfinite(percent) ? int(std::lround(std::clamp(percent, 0.0, 100.0) * 2.55)) : 0;
    }
    const double value = t.toDouble(&ok);
    return ok && std::isfinite(value) ? int(std::lround(std::clamp(value, 0.0, 255.0))) : 0;
}

bool isBoldWeight(QStringView value, bool current)
{
    if (value.compare(QLatin1String("bold"), Qt::CaseInsensitive) == 0
        || value.compare(QLatin1String("bolder"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("normal"), Qt::CaseInsensitive) == 0
        || value.compare(QLatin1String("lighter"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const int weight = value.toInt(&ok);
    return ok ? weight >= 600 : current;
}

void applyDecoration(QStringView value, TextStyle& style)
{
    const QString lower = value.toString().toLower();
    if (lower.contains(QLatin1String("none"))) {
        style.underline = false;
        style.strike = false;
    }
    if (lower.contains(QLatin1String("underline")))
        style.underline = true;
    if (lower.contains(QLatin1String("line-through")))
        style.strike = true;
}

void applyVerticalAlign(QStringView value, TextStyle& style)
{
    if (value.compare(QLatin1String("super"), Qt::CaseInsensitive) == 0)
        style.baselineOffset = superscriptOffset(style.pointSize);
    else if (value.compare(QLatin1String("sub"), Qt::CaseInsensitive) == 0)
        style.baselineOffset = subscriptOffset(style.pointSize);
    else if (value.compare(QLatin1String("baseline"), Qt::CaseInsensitive) == 0)
        style.baselineOffset = 0;
    else if (const auto offset = length(value, style.pointSize))
        style.baselineOffset = std::clamp(*offset, -maxPointSize, maxPointSize);
}

WhiteSpace whiteSpaceOf(QStringView value, WhiteSpace current)
{
    const QString lower = value.toString().toLower();
    if (lower == QLatin1String("pre") || lower == QLatin1String("pre-wrap") || lower == QLatin1String("break-spaces"))
        return WhiteSpace::Preserve;
    if (lower == QLatin1String("pre-line"))
        return WhiteSpace::PreserveLines;
    if (lower == QLatin1String("normal") || lower == QLatin1String("nowrap"))
        return WhiteSpace::Collapse;
    return current;
}

}  // namespace

std::optional<double> length(QStringView value, double relativeTo)
{
    QStringView v = value.trimmed();
    double factor = 1;
    if (v.endsWith(QLatin1String("pt"), Qt::CaseInsensitive) || v.endsWith(QLatin1String("px"), Qt::CaseInsensitive)) {
        v.chop(2);
    } else if (v.endsWith(QLatin1String("em"), Qt::CaseInsensitive)) {
        v.chop(2);
        factor = relativeTo;
    } else if (v.endsWith(u'%')) {
        v.chop(1);
        factor = relativeTo / 100;
    }
    bool ok = false;
    const double number = v.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number * factor;
}

std::optional<Rgb> color(QStringView value)
{
    const QStringView v = value.trimmed();
    if (v.startsWith(QLatin1String("rgb"), Qt::CaseInsensitive)) {
        const qsizetype open = v.indexOf(u'('), close = v.lastIndexOf(u')');
        if (open < 0 || close < open)
            return std::nullopt;
        QString inside = v.mid(open + 1, close - open - 1).toString();
        inside.replace(u'/', u',');
        const QStringList parts = inside.contains(u',') ? inside.split(u',') : inside.simplified().split(u' ');
        if (parts.size() < 3)
            return std::nullopt;
        return Rgb{quint8(channel(parts[0])), quint8(channel(parts[1])), quint8(channel(parts[2]))};
    }
    if (v.compare(QLatin1String("transparent"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    if (v.startsWith(u'#') && v.size() == 9) {  // #rrggbbaa: the alpha is dropped
        const QColor parsed = QColor::fromString(v.first(7));
        if (parsed.isValid())
            return Rgb{quint8(parsed.red()), quint8(parsed.green()), quint8(parsed.blue())};
        return std::nullopt;
    }
    const QColor parsed = QColor::fromString(v);
    if (!parsed.isValid())
        return std::nullopt;
    return Rgb{quint8(parsed.red()), quint8(parsed.green()), quint8(parsed.blue())};
}

void apply(QStringView declarations, TextStyle& style, WhiteSpace& whiteSpace)
{
    for (const QStringView declaration : splitOutside(declarations, u';')) {
        const qsizetype colon = declaration.indexOf(u':');
        if (colon < 0)
            continue;
        const QString property = declaration.first(colon).trimmed().toString().toLower();
        QStringView value = declaration.mid(colon + 1).trimmed();
        if (value.endsWith(QLatin1String("!important"), Qt::CaseInsensitive))
            value = value.chopped(10).trimmed();
        if (property == QLatin1String("font-weight")) {
            style.bold = isBoldWeight(value, style.bold);
        } else if (property == QLatin1String("font-style")) {
            style.italic = value.startsWith(QLatin1String("italic"), Qt::CaseInsensitive)
                           || value.startsWith(QLatin1String("oblique"), Qt::CaseInsensitive);
        } else if (property == QLatin1String("text-decoration") || property == QLatin1String("text-decoration-line")) {
            applyDecoration(value, style);
        } else if (property == QLatin1String("color")) {
            if (const auto rgb = color(value))
                style.color = *rgb;
        } else if (property == QLatin1String("background-color") || property == QLatin1String("background")) {
            style.background = color(value);
        } else if (property == QLatin1String("font-size")) {
            if (const auto size = fontSize(value, style.pointSize))
                style.pointSize = std::clamp(*size, minPointSize, maxPointSize);
        } else if (property == QLatin1String("font-family")) {
            style.family = family(value);
        } else if (property == QLatin1String("vertical-align")) {
            applyVerticalAlign(value, style);
        } else if (property == QLatin1String("white-space")) {
            whiteSpace = whiteSpaceOf(value, whiteSpace);
        }
    }
}

}  // namespace tz::CssStyle
