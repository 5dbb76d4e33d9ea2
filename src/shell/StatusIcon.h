#pragma once

#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <QString>

namespace tz {

struct Preferences;

// The tray icon's picture, drawn by our own code: the feather, or one of three
// symbols, outlined or filled.
namespace StatusIcon {

// The symbol for an icon preference other than "feather": "square.3.layers.3d"
// for "stack", "doc.on.doc" for "copy", "clipboard" for anything else; ".fill"
// appended when filled (never to the stack).
QString symbolName(const QString& icon, bool filled);
// The feather in a 19×19 box, y downwards: outline, shaft and barb.
QPainterPath featherPath();
// The icon for the preferences in `colour` (the tray tints nothing for us),
// with `halo` ringed in the opposite lightness so that it reads on any panel;
// a null icon for a symbol we do not draw.
QIcon image(const Preferences& prefs, const QColor& colour, bool halo = false);
// "Tezmorin", and " · Paused" while capture is paused.
QString tooltip(const Preferences& prefs);

}  // namespace StatusIcon
}  // namespace tz
