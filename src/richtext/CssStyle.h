#pragma once

#include "RichText.h"
#include "TextLayout.h"

#include <QStringView>

#include <optional>

namespace tz::CssStyle {

enum class WhiteSpace : quint8 { Collapse, Preserve, PreserveLines };

// Applies the declarations of an inline style attribute ("color: red;
// font-weight: 700") that rich text keeps: font family, size, weight and
// style, text decoration, colour, background colour, vertical-align and
// white-space. Unknown properties and values are ignored.
void apply(QStringView declarations, TextStyle& style, WhiteSpace& whiteSpace);

// The box of a block as an inline style sets it: vertical margins, borders,
// padding and the table's border model. Unset where the style says nothing.
struct Box {
    std::optional<double> marginTop, marginBottom;  // points, never below zero
    std::optional<BoxEdges> border;                 // points; zero on a side whose style is none
    std::optional<Rgb> borderColor;
    std::optional<BoxEdges> padding;                // points
    std::optional<bool> collapseBorders;
};

// Reads the box properties of an inline style attribute; lengths in em count
// from `fontSize`, percentages (of a width the reader does not know) are unset.
Box box(QStringView declarations, double fontSize);

// A CSS colour: #rgb, #rrggbb, #rrggbbaa, rgb()/rgba() or a named colour;
// none for "transparent" and anything unreadable.
std::optional<Rgb> color(QStringView value);

// A CSS length or font size in points (px counts as pt, as everywhere in the
// program); em and % relative to `relativeTo`; none when unreadable.
std::optional<double> length(QStringView value, double relativeTo);

}  // namespace tz::CssStyle
