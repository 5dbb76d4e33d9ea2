/*
 * Picks the destructive red from the palette's dark flag, one shade for each appearance.
 */
#include "PopupTheme.h"

#include "ColorHex.h"
#include "Palette.h"

namespace tz::PopupTheme {

QColor destructive(const Palette& palette) { return colorFromHex(palette.dark ? u"ff6b61" : u"d4302a"); }

}  // namespace tz::PopupTheme
