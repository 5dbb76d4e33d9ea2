/*
 * Each function returns one fixed signal colour as a QColor, parsed by colorFromHex from its dark
 * form when `dark` is true and from its light form otherwise.
 */
#include "SettingsColors.h"

#include "interface/ColorHex.h"

namespace tz {

QColor SettingsColors::systemRed(bool dark) { return colorFromHex(dark ? u"ff453a" : u"ff3b30"); }

QColor SettingsColors::systemBlue(bool dark) { return colorFromHex(dark ? u"0a84ff" : u"007aff"); }

QColor SettingsColors::systemYellow(bool dark) { return colorFromHex(dark ? u"ffd60a" : u"ffcc00"); }

QColor SettingsColors::systemGreen(bool dark) { return colorFromHex(dark ? u"32d74b" : u"28cd41"); }

}  // namespace tz
