#pragma once

#include "RichText.h"

#include <QStringView>

#include <optional>

namespace tz::CssStyle {

enum class WhiteSpace : quint8 { Collapse, Preserve, PreserveLines };

// Applies the declarations of an inline style attribute ("color: red;
// font-weight: 700") that rich text keeps: font family, size, weight and
// style, text decoration, colour, background colour, vertical-align and
// white-space. Unknown properties and values are ignored.
void apply(QStringView declarations, TextStyle& style, WhiteSpace& whiteSpace);

// A CSS colour: #rgb, #rrggbb, #rrggbbaa, rgb()/rgba() or a named colour;
// none for "transparent" and anything unreadable.
std::optional<Rgb> color(QStringView value);

// A CSS length or font size in points (px counts as pt, as everywhere in the
// program); em and % relative to `relativeTo`; none when unreadable.
std::optional<double> length(QStringView value, double relativeTo);

}  // namespace tz::CssStyle
