#!/usr/bin/env bash
# The tray icon's menu opens beside the icon, outside the panel that holds it:
# below a panel at the top, above one at the bottom, lined up with the icon
# wherever on the icon the right click lands. The panels reserve no room
# (no strut), so nothing but the menu's own placement keeps it off them.
#   tray-menu-e2e.sh <tezmorin>      (run under tests/with-xvfb.sh)
set -u
binary=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scratch-env.sh"

geometry_of() { xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=' | tr '\n' ' '; }
# The menu: a visible window of ours that is neither the main window nor the tray icon.
menu_window() {
  for w in $(xdotool search --onlyvisible --class tezmorin 2>/dev/null); do
    [ "$w" = "$main" ] || [ "$w" = "$tray" ] || { echo "$w"; return 0; }
  done
  return 1
}
menu_up() { menu_window >/dev/null; }
menu_gone() { ! menu_up; }
# The icon: our window inside the panel (the panel is 30 high, the icon smaller).
icon_shown() {
  tray=$(for w in $(xdotool search --onlyvisible --class tezmorin 2>/dev/null); do
           [ "$w" != "${main:-}" ] && xdotool getwindowgeometry "$w" | grep -qE 'Geometry: [0-9]{1,2}x[0-9]{1,2}$' && echo "$w"
         done | head -1)
  [ -n "$tray" ]
}

start_openbox
for edge in top bottom; do
  start_trayer --edge $edge --align center --widthtype pixel --width 600 --heighttype pixel --height 30 \
               --SetDockType true --SetPartialStrut false
  start_app
  wait_for "the main window did not open ($edge panel)" main_shown
  wait_for "the tray icon did not appear in the $edge panel" icon_shown
  # The panel, where trayer's options put it on the screen.
  read -r screen_WIDTH screen_HEIGHT < <(xdotool getdisplaygeometry)
  panel_WIDTH=600 panel_HEIGHT=30 panel_X=$(((screen_WIDTH - 600) / 2))
  if [ $edge = top ]; then panel_Y=0; else panel_Y=$((screen_HEIGHT - 30)); fi
  eval "$(geometry_of "$tray" | sed 's/\([A-Z]*\)=/icon_\1=/g')"
  first=""
  for spot in "2 2" "$((icon_WIDTH - 3)) $((icon_HEIGHT - 3))"; do
    # Two right presses on one spot within the double-click interval make a double click.
    sleep 0.5
    xdotool mousemove --window "$tray" $spot click 3
    wait_for "a right click on the tray icon in the $edge panel opened no menu" menu_up
    eval "$(geometry_of "$(menu_window)" | sed 's/\([A-Z]*\)=/menu_\1=/g')"
    where="menu at $menu_X,$menu_Y ${menu_WIDTH}x$menu_HEIGHT, panel at $panel_X,$panel_Y ${panel_WIDTH}x$panel_HEIGHT, icon at $icon_X,$icon_Y"
    if [ $edge = top ]; then
      [ "$menu_Y" -eq $((panel_Y + panel_HEIGHT)) ] || fail "the menu does not open right below the top panel: $where"
    else
      [ $((menu_Y + menu_HEIGHT)) -eq "$panel_Y" ] || fail "the menu does not open right above the bottom panel: $where"
    fi
    [ "$menu_X" -eq "$icon_X" ] || fail "the menu is not lined up with the icon: $where"
    [ -z "$first" ] || [ "$first" = "$menu_X,$menu_Y" ] || fail "the menu moved with the click's spot on the icon: $first, then $menu_X,$menu_Y"
    first="$menu_X,$menu_Y"
    xdotool key Escape
    wait_for "Escape did not close the menu" menu_gone
  done
  stop_app
  kill "$tray_host"; wait "$tray_host" 2>/dev/null
  main="" tray=""
done
echo "PASS: the tray menu opens beside the icon, below a top panel and above a bottom one"
