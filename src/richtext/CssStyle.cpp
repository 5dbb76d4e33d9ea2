/*
 * Parses inline style declarations into text styles and block boxes. Both apply and box split the
 * declarations at semicolons outside quotes and parentheses, strip !important and hand each
 * property and value to its handler. Each handler writes into the same TextStyle, Box or Borders,
 * so a later declaration overrides an earlier one. Lengths go through length, which counts px as
 * pt and scales em and % by a given size, and colours go through color. Borders gather widths,
 * styles and colour across declarations and become the box's border only once a width or style was
 * read.
 */
#include "CssStyle.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <cmath>

namespace tz::CssStyle {
namespace {

// Bounds for font-size results; vertical-align offsets are clamped to plus or minus the upper
// bound.
constexpr double minPointSize = 1, maxPointSize = 1000;

// Splits at `separator` outside quotes and parentheses.
QList<QStringView> splitOutside(QStringView text, QChar separator)
{
    QList<QStringView> parts;
    // depth counts open parentheses so that commas inside rgb(...) do not split the text; an
    // unmatched closing parenthesis is held at zero instead of going negative.
    qsizetype start = 0, depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            // Inside a quote a backslash skips the next character, so an escaped quote does not
            // end the string; outside quotes a backslash is ordinary text.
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
    // The tail is always appended, so an empty text gives one empty part and a trailing separator
    // gives an empty last part.
    parts.append(text.mid(start));
    return parts;
}

QString unquoted(QStringView value)
{
    QStringView v = value.trimmed();
    // Only one pair of matching outer quotes is stripped; a lone or mismatched quote stays as
    // text.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    QString out;
    for (qsizetype i = 0; i < v.size(); ++i) {
        // A backslash is dropped and the character after it is kept literally; a trailing
        // backslash is kept itself.
        if (v[i] == u'\\' && i + 1 < v.size())
            ++i;
        out += v[i];
    }
    return out;
}

QString family(QStringView value)
{
    // Only the first family is used: "Arial, sans-serif" gives Arial, and "\"Times New Roman\",
    // serif" gives Times New Roman without its quotes.
    const QList<QStringView> families = splitOutside(value, u',');
    const QString first = unquoted(families.value(0));
    // These system-font keywords give an empty family instead of being passed on as a family name.
    static const char* const systemNames[] = {"system-ui", "-apple-system", "BlinkMacSystemFont", "ui-sans-serif"};
    for (const char* name : systemNames)
        if (first.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return {};
    return first;
}

std::optional<double> fontSize(QStringView value, double parent)
{
    // Absolute size keywords in points; larger and smaller scale the parent by 1.2, so a parent of
    // 12 gives 14.4 or 10.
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
    // Anything else is read as a length relative to the parent size: 150% of 12 is 18 and 2em of
    // 12 is 24.
    return length(value, parent);
}

int channel(QStringView text)
{
    bool ok = false;
    const QStringView t = text.trimmed();
    // Percentages are clamped, then scaled by 2.55: 50% gives lround(127.5) = 128. Unreadable or
    // non-finite text gives 0 rather than failing the whole colour.
    if (t.endsWith(u'%')) {
        const double percent = t.chopped(1).toDouble(&ok);
        return ok && std::isfinite(percent) ? int(std::lround(std::clamp(percent, 0.0, 100.0) * 2.55)) : 0;
    }
    const double value = t.toDouble(&ok);
    // Plain numbers are clamped to 0..255 and rounded: 300 gives 255 and 12.6 gives 13.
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
    // Numeric weights of 600 and above count as bold, so 500 is not bold and 700 is; words such as
    // inherit keep the current value.
    return ok ? weight >= 600 : current;
}

void applyDecoration(QStringView value, TextStyle& style)
{
    const QString lower = value.toString().toLower();
    // These are substring matches: none clears both lines first, so "none underline" ends
    // underlined, and "underline line-through" sets both.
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
    // super and sub take their offsets from the point size in effect at this declaration, so a
    // later font-size does not change them. Other values are read as lengths relative to that size
    // and clamped; words such as middle fail to parse and leave the offset unchanged.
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
    // The enum only records whether spaces and line breaks are kept, so pre-wrap and break-spaces
    // map to Preserve and nowrap maps to Collapse; unknown words keep the current value.
    if (lower == QLatin1String("pre") || lower == QLatin1String("pre-wrap") || lower == QLatin1String("break-spaces"))
        return WhiteSpace::Preserve;
    if (lower == QLatin1String("pre-line"))
        return WhiteSpace::PreserveLines;
    if (lower == QLatin1String("normal") || lower == QLatin1String("nowrap"))
        return WhiteSpace::Collapse;
    return current;
}

// Calls `use(property, value)` for each declaration, the property in lower
// case and the value without "!important".
template <typename Use>
void forEachDeclaration(QStringView declarations, Use use)
{
    for (const QStringView declaration : splitOutside(declarations, u';')) {
        // Declarations without a colon are skipped. The search finds the first colon, so colons
        // later in the value stay in it.
        const qsizetype colon = declaration.indexOf(u':');
        if (colon < 0)
            continue;
        const QString property = declaration.first(colon).trimmed().toString().toLower();
        QStringView value = declaration.mid(colon + 1).trimmed();
        // Ten characters is the length of !important; the match ignores case.
        if (value.endsWith(QLatin1String("!important"), Qt::CaseInsensitive))
            value = value.chopped(10).trimmed();
        use(property, value);
    }
}

// The values of a shorthand property, parted by white space outside parentheses.
QList<QStringView> valuesOf(QStringView value)
{
    QList<QStringView> values;
    qsizetype start = -1, depth = 0;
    // The loop runs one step past the end with a made-up space, so the last value is flushed
    // without a separate tail step: "rgb(1, 2, 3) solid" gives two values.
    for (qsizetype i = 0; i <= value.size(); ++i) {
        const QChar c = i < value.size() ? value[i] : QChar(u' ');
        if (c == u'(')
            ++depth;
        else if (c == u')')
            depth = std::max<qsizetype>(depth - 1, 0);
        const bool space = depth == 0 && (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f');
        if (!space && start < 0)
            start = i;
        else if (space && start >= 0) {
            values.append(value.mid(start, i - start));
            start = -1;
        }
    }
    return values;
}

// A length that is no percentage; none for one.
std::optional<double> absoluteLength(QStringView value, double fontSize)
{
    // Percentages are refused because the reference width is unknown here. auto reads as 0, so
    // margin: auto gives zero margins.
    if (value.trimmed().endsWith(u'%'))
        return std::nullopt;
    if (value.trimmed().compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0)
        return 0.0;
    return length(value, fontSize);
}

// The four edges of a 1- to 4-value property (top, right, bottom, left), each
// read by `read`; none when any value does not read.
template <typename Read>
std::optional<std::array<double, 4>> fourEdges(QStringView value, Read read)
{
    // An empty value, more than four values, or any value that fails `read` rejects the whole
    // property.
    const QList<QStringView> values = valuesOf(value);
    if (values.isEmpty() || values.size() > 4)
        return std::nullopt;
    std::array<double, 4> edges{};
    for (qsizetype i = 0; i < values.size(); ++i) {
        const std::optional<double> edge = read(values[i]);
        if (!edge)
            return std::nullopt;
        edges[size_t(i)] = *edge;
    }
    // CSS's rule for fewer than four: right as top, bottom as top, left as right.
    if (values.size() < 2)
        edges[1] = edges[0];
    // With "1 2" the edges become 1, 2, 1, 2; with "1 2 3" they become 1, 2, 3, 2.
    if (values.size() < 3)
        edges[2] = edges[0];
    if (values.size() < 4)
        edges[3] = edges[1];
    return edges;
}

BoxEdges boxEdges(const std::array<double, 4>& edges) { return BoxEdges{edges[0], edges[1], edges[2], edges[3]}; }

// Upper clamp in points for border widths, margins and padding.
constexpr double maxBoxLength = 1000;

std::optional<double> borderWidth(QStringView value, double fontSize)
{
    static const struct {
        const char* keyword;
        double points;
    } keywords[] = {{"thin", 1}, {"medium", 3}, {"thick", 5}};
    for (const auto& entry : keywords)
        if (value.compare(QLatin1String(entry.keyword), Qt::CaseInsensitive) == 0)
            return entry.points;
    const std::optional<double> width = absoluteLength(value, fontSize);
    // Widths are clamped into 0..maxBoxLength, so a negative width reads as zero instead of being
    // refused.
    return width ? std::optional(std::clamp(*width, 0.0, maxBoxLength)) : std::nullopt;
}

// Whether a border style draws a line; none when `value` is no border style.
std::optional<bool> borderStyleDraws(QStringView value)
{
    // Every one of these styles counts only as drawn; the look of the line is not kept.
    static const char* const drawn[] = {"solid", "dotted", "dashed", "double", "groove", "ridge", "inset", "outset"};
    for (const char* style : drawn)
        if (value.compare(QLatin1String(style), Qt::CaseInsensitive) == 0)
            return true;
    if (value.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0
        || value.compare(QLatin1String("hidden"), Qt::CaseInsensitive) == 0)
        return false;
    // Colours, widths and other words give none, so the shorthand can try them as another kind of
    // part.
    return std::nullopt;
}

// The borders as the declarations build them up, side by side (top, right, bottom, left).
class Borders {
public:
    bool isSet() const { return m_set; }
    // A side whose style does not draw gets width zero whatever width was declared. Because sides
    // start undrawn, "border-width: 2pt" alone gives all zeros.
    BoxEdges edges() const
    {
        std::array<double, 4> widths{};
        for (size_t side = 0; side < 4; ++side)
            widths[side] = m_draws[side] ? m_widths[side] : 0;
        return boxEdges(widths);
    }
    const std::optional<Rgb>& color() const { return m_color; }

    // "border", "border-top" and the like: width, style and colour in any order,
    // the ones left out back at their initial values (medium, none).
    void shorthand(QStringView value, std::initializer_list<size_t> sides, double fontSize)
    {
        // Each part is tried as a style, then a width, then a colour. Parts that match none are
        // ignored, and when several widths appear the last one wins.
        std::optional<double> width;
        bool draws = false;
        for (const QStringView part : valuesOf(value)) {
            if (const std::optional<bool> style = borderStyleDraws(part))
                draws = *style;
            else if (const std::optional<double> w = borderWidth(part, fontSize))
                width = w;
            else if (const std::optional<Rgb> c = CssStyle::color(part))
                m_color = c;
        }
        // A width or style left out resets the named sides to medium (3) and none, so "border-top:
        // 2pt" alone draws nothing. The colour is not reset and is shared by all sides.
        for (const size_t side : sides) {
            m_widths[side] = width.value_or(3);
            m_draws[side] = draws;
        }
        m_set = true;
    }
    void widths(QStringView value, double fontSize)
    {
        // A value that fails fourEdges leaves the widths and the set flag untouched.
        if (const auto edges = fourEdges(value, [&](QStringView v) { return borderWidth(v, fontSize); })) {
            m_widths = *edges;
            m_set = true;
        }
    }
    void styles(QStringView value)
    {
        // Styles go through fourEdges as 1 or 0 so that they reuse its rule for filling missing
        // sides, then become flags again.
        const auto edges = fourEdges(value, [](QStringView v) -> std::optional<double> {
            const std::optional<bool> draws = borderStyleDraws(v);
            return draws ? std::optional<double>(*draws ? 1 : 0) : std::nullopt;
        });
        if (!edges)
            return;
        for (size_t side = 0; side < 4; ++side)
            m_draws[side] = (*edges)[side] > 0;
        m_set = true;
    }
    void sideWidth(size_t side, QStringView value, double fontSize)
    {
        if (const std::optional<double> width = borderWidth(value, fontSize)) {
            m_widths[side] = *width;
            m_set = true;
        }
    }
    void sideStyle(size_t side, QStringView value)
    {
        if (const std::optional<bool> draws = borderStyleDraws(value)) {
            m_draws[side] = *draws;
            m_set = true;
        }
    }
    // Only the first colour is kept, and it applies to every side; per-side colour properties also
    // land here. Unlike the other setters this does not mark the borders as set, so a colour alone
    // gives no border.
    void colors(QStringView value)
    {
        const QList<QStringView> values = valuesOf(value);
        if (!values.isEmpty())
            if (const std::optional<Rgb> c = CssStyle::color(values.front()))
                m_color = c;
    }

private:
    // Sides start at the medium width and undrawn, as CSS's initial values are.
    std::array<double, 4> m_widths{3, 3, 3, 3};
    std::array<bool, 4> m_draws{};
    std::optional<Rgb> m_color;
    // Set by any width, style or shorthand declaration that was read; box copies the border and
    // its colour only when this is true.
    bool m_set = false;
};

// The side a "border-<side>…" or "padding-<side>" property names; none for another.
std::optional<size_t> sideOf(QStringView name)
{
    // Exact match; the property is already lowercase from forEachDeclaration.
    static const char* const sides[] = {"top", "right", "bottom", "left"};
    for (size_t side = 0; side < 4; ++side)
        if (name == QLatin1String(sides[side]))
            return side;
    return std::nullopt;
}

// "border-…" properties; false for any other property.
bool applyBorder(const QString& property, QStringView value, Borders& borders, double fontSize)
{
    // Names whose second part is no side, such as border-collapse or border-radius, return false
    // and reach box's other checks. Names such as border-top-left-radius are taken here and have
    // no effect.
    if (!property.startsWith(QLatin1String("border")))
        return false;
    if (property == QLatin1String("border"))
        borders.shorthand(value, {0, 1, 2, 3}, fontSize);
    else if (property == QLatin1String("border-width"))
        borders.widths(value, fontSize);
    else if (property == QLatin1String("border-style"))
        borders.styles(value);
    else if (property == QLatin1String("border-color"))
        borders.colors(value);
    else if (const QList<QStringView> parts = QStringView(property).split(u'-'); parts.size() >= 2) {
        // For border-left-width the parts are border, left and width.
        const std::optional<size_t> side = sideOf(parts[1]);
        if (!side)
            return false;
        if (parts.size() == 2)
            borders.shorthand(value, {*side}, fontSize);
        else if (parts[2] == QLatin1String("width"))
            borders.sideWidth(*side, value, fontSize);
        else if (parts[2] == QLatin1String("style"))
            borders.sideStyle(*side, value);
        else if (parts[2] == QLatin1String("color"))
            borders.colors(value);
    }
    return true;
}

// "margin…" properties: only the vertical margins; false for any other property.
bool applyMargin(const QString& property, QStringView value, Box& box, double fontSize)
{
    // Negative margins clamp to zero and percentages are refused.
    const auto margin = [fontSize](QStringView v) -> std::optional<double> {
        const std::optional<double> m = absoluteLength(v, fontSize);
        return m ? std::optional(std::clamp(*m, 0.0, maxBoxLength)) : std::nullopt;
    };
    if (property == QLatin1String("margin")) {
        // The right and left values are checked but dropped: "margin: 4pt 0 8pt" sets top 4 and
        // bottom 8. A percentage on any side refuses the whole shorthand.
        if (const auto edges = fourEdges(value, margin)) {
            box.marginTop = (*edges)[0];
            box.marginBottom = (*edges)[2];
        }
    } else if (property == QLatin1String("margin-top") || property == QLatin1String("margin-block-start")) {
        if (const auto m = margin(value))
            box.marginTop = m;
    } else if (property == QLatin1String("margin-bottom") || property == QLatin1String("margin-block-end")) {
        if (const auto m = margin(value))
            box.marginBottom = m;
    } else if (property == QLatin1String("margin-block")) {
        const QList<QStringView> values = valuesOf(value);
        // A single value sets both margins, since front and back are then the same view. With two
        // values the first is the top and the second the bottom.
        if (values.size() == 1 || values.size() == 2) {
            const auto top = margin(values.front()), bottom = margin(values.back());
            if (top && bottom) {
                box.marginTop = top;
                box.marginBottom = bottom;
            }
        }
    } else {
        // margin-left, margin-right and the like return false, and applyPadding then ignores them.
        return false;
    }
    return true;
}

void applyPadding(const QString& property, QStringView value, Box& box, double fontSize)
{
    // Same reading as margins: clamped to 0..maxBoxLength, with percentages refused.
    const auto padding = [fontSize](QStringView v) -> std::optional<double> {
        const std::optional<double> p = absoluteLength(v, fontSize);
        return p ? std::optional(std::clamp(*p, 0.0, maxBoxLength)) : std::nullopt;
    };
    if (property == QLatin1String("padding")) {
        if (const auto edges = fourEdges(value, padding))
            box.padding = boxEdges(*edges);
    } else if (property.startsWith(QLatin1String("padding-"))) {
        // Dropping the eight characters of "padding-" leaves the side name; names such as
        // padding-inline give no side and are ignored.
        const std::optional<size_t> side = sideOf(QStringView(property).sliced(8));
        const std::optional<double> p = padding(value);
        if (!side || !p)
            return;
        // One side starts from the padding already set, or from zero on every side, so
        // "padding-left: 4pt" alone gives 0, 0, 0, 4.
        std::array<double, 4> edges{};
        if (box.padding)
            edges = {box.padding->top, box.padding->right, box.padding->bottom, box.padding->left};
        edges[*side] = *p;
        box.padding = boxEdges(edges);
    }
}

}  // namespace

// Units are matched as suffixes: px and pt count one to one, em multiplies by relativeTo and % by
// relativeTo/100, so with 12, 2em is 24 and 50% is 6. Another unit such as cm leaves text that
// does not parse and gives none; a bare number counts as points.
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
    // Infinite or NaN numbers are refused before any caller clamps them.
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number * factor;
}

std::optional<Rgb> color(QStringView value)
{
    const QStringView v = value.trimmed();
    // Covers rgb() and rgba(), separated by commas or spaces; only the first three parts are read,
    // so the alpha of rgba(255, 0, 0, 0.5) is dropped.
    if (v.startsWith(QLatin1String("rgb"), Qt::CaseInsensitive)) {
        const qsizetype open = v.indexOf(u'('), close = v.lastIndexOf(u')');
        if (open < 0 || close < open)
            return std::nullopt;
        QString inside = v.mid(open + 1, close - open - 1).toString();
        inside.replace(u'/', u',');
        const QStringList parts = inside.contains(u',') ? inside.split(u',') : inside.simplified().split(u' ');
        if (parts.size() < 3)
            return std::nullopt;
        // Unreadable channels become 0 rather than refusing the colour.
        return Rgb{quint8(channel(parts[0])), quint8(channel(parts[1])), quint8(channel(parts[2]))};
    }
    if (v.compare(QLatin1String("transparent"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    if (v.startsWith(u'#') && v.size() == 9) {  // #rrggbbaa: the alpha is dropped
        // QColor reads eight hex digits as #AARRGGBB, so only the #rrggbb part is passed.
        const QColor parsed = QColor::fromString(v.first(7));
        if (parsed.isValid())
            return Rgb{quint8(parsed.red()), quint8(parsed.green()), quint8(parsed.blue())};
        return std::nullopt;
    }
    // #rgb, #rrggbb and named colours go to QColor, and any alpha is ignored.
    const QColor parsed = QColor::fromString(v);
    if (!parsed.isValid())
        return std::nullopt;
    return Rgb{quint8(parsed.red()), quint8(parsed.green()), quint8(parsed.blue())};
}

void apply(QStringView declarations, TextStyle& style, WhiteSpace& whiteSpace)
{
    // Declarations apply in order, so a font-size affects em, %, larger, smaller and
    // vertical-align only in the declarations after it.
    forEachDeclaration(declarations, [&](const QString& property, QStringView value) {
        if (property == QLatin1String("font-weight")) {
            style.bold = isBoldWeight(value, style.bold);
        } else if (property == QLatin1String("font-style")) {
            // Any value that does not start with italic or oblique, normal among them, clears
            // italic.
            style.italic = value.startsWith(QLatin1String("italic"), Qt::CaseInsensitive)
                           || value.startsWith(QLatin1String("oblique"), Qt::CaseInsensitive);
        } else if (property == QLatin1String("text-decoration") || property == QLatin1String("text-decoration-line")) {
            applyDecoration(value, style);
        } else if (property == QLatin1String("color")) {
            if (const auto rgb = color(value))
                style.color = *rgb;
        } else if (property == QLatin1String("background-color") || property == QLatin1String("background")) {
            // Unlike color, an unreadable or transparent value clears the background instead of
            // keeping the old one.
            style.background = color(value);
        } else if (property == QLatin1String("font-size")) {
            // Relative sizes scale the size in effect so far, and the result is clamped to 1..1000
            // points.
            if (const auto size = fontSize(value, style.pointSize))
                style.pointSize = std::clamp(*size, minPointSize, maxPointSize);
        } else if (property == QLatin1String("font-family")) {
            // An empty family, whether from a system keyword or an empty value, is stored as it
            // is.
            style.family = family(value);
        } else if (property == QLatin1String("vertical-align")) {
            applyVerticalAlign(value, style);
        } else if (property == QLatin1String("white-space")) {
            whiteSpace = whiteSpaceOf(value, whiteSpace);
        }
    });
}

Box box(QStringView declarations, double fontSize)
{
    Box result;
    Borders borders;
    forEachDeclaration(declarations, [&](const QString& property, QStringView value) {
        // Borders and margins are tried first; whatever they decline goes to border-collapse and
        // then to padding.
        if (applyBorder(property, value, borders, fontSize) || applyMargin(property, value, result, fontSize))
            return;
        if (property == QLatin1String("border-collapse")) {
            if (value.compare(QLatin1String("collapse"), Qt::CaseInsensitive) == 0)
                result.collapseBorders = true;
            else if (value.compare(QLatin1String("separate"), Qt::CaseInsensitive) == 0)
                result.collapseBorders = false;
        } else {
            applyPadding(property, value, result, fontSize);
        }
    });
    // The border and its colour are written only when a width, style or shorthand declaration was
    // read; a border colour alone sets neither.
    if (borders.isSet()) {
        result.border = borders.edges();
        result.borderColor = borders.color();
    }
    return result;
}

}  // namespace tz::CssStyle
