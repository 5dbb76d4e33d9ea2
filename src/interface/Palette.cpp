/*
 * Maps each colour role to a hex string chosen by theme and appearance. pick chooses the native,
 * ink or orchid column, and glass falls back to orchid. The text colours depend only on the light
 * or dark appearance.
 */
#include "Palette.h"

#include "ColorHex.h"

namespace tz {
namespace {

// One member's colours, light then dark, for native, ink and orchid; glass
// shares orchid's except where a member says otherwise.
struct Column {
    const char* light;
    const char* dark;
};

// For example, theme Ink with dark set returns the ink column's dark string. Any theme without its
// own case keeps the orchid column.
QColor pick(const Palette& p, Column native, Column ink, Column orchid)
{
    Column column = orchid;
    switch (p.theme) {
    case Theme::Native: column = native; break;
    case Theme::Ink: column = ink; break;
    case Theme::Glass:
    case Theme::Orchid: break;
    }
    return colorFromHex(QString::fromLatin1(p.dark ? column.dark : column.light));
}

}  // namespace

QColor Palette::shelf() const { return pick(*this, {"eeeeee", "242424"}, {"eeebe4", "22211e"}, {"f0edf6", "211e2d"}); }

QColor Palette::panel() const
{
    // Glass overrides only the panel. Every other role reaches pick, which gives glass the orchid
    // column.
    if (theme == Theme::Glass)
        return colorFromHex(QString::fromLatin1(dark ? "302b43" : "f7f4fd"));
    return pick(*this, {"fafafa", "292929"}, {"fcf9f4", "262522"}, {"fbfafd", "252331"});
}

QColor Palette::line() const { return pick(*this, {"dedede", "444444"}, {"e0d9ce", "454139"}, {"e4e0ec", "3e394c"}); }

QColor Palette::soft() const { return pick(*this, {"efefef", "363636"}, {"eee9e1", "35332f"}, {"f0edf5", "322d40"}); }

QColor Palette::selected() const
{
    return pick(*this, {"e4efff", "253c5c"}, {"f5e8d8", "493c2f"}, {"eee6ff", "44345f"});
}

// Within each theme the accent is the same in light and dark.
QColor Palette::accent() const { return pick(*this, {"3478ed", "3478ed"}, {"b78959", "b78959"}, {"8260d8", "8260d8"}); }

// The text colours ignore the theme.
QColor Palette::primaryText() const { return colorFromHex(QString::fromLatin1(dark ? "f2f0fa" : "252634")); }

QColor Palette::secondaryText() const { return colorFromHex(QString::fromLatin1(dark ? "a9a6bb" : "767585")); }

}  // namespace tz
