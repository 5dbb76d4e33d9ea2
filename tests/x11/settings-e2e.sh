#!/usr/bin/env bash
# The settings window on a real X server with a window manager and a tray host:
# it opens from the tray menu and with Ctrl+, in the main window, as one window
# centred on the screen, and its close button closes it; choosing the ink theme
# recolours the main window at once; a limit of "abc" is
# refused (the main window's banner shows, nothing changes), "3" keeps the newest
# three clips and the history file follows; with "Capture clipboard" off a copy
# is not recorded, and back on it is.
#   settings-e2e.sh <tezmorin> <tz_pixel_probe>      (run under tests/with-xvfb.sh)
set -u
binary=$1 probe=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scratch-env.sh"
conf="$scratch/config/Tezmorin/Tezmorin.conf"

has_records() { [ "$(records)" = "$1" ]; }
at() { [ "$(position "$1")" = "$2 $3" ]; }
# The texts in the history file, sorted, on one line.
texts() { python3 -c 'import json,sys; print(" | ".join(sorted(c["searchableText"] for c in json.load(open(sys.argv[1])))))' "$history"; }
copy() { printf '%s' "$1" | xclip -selection clipboard -i; }
# The bottom of the main window, where its message banner shows.
banner_area() { "$probe" hash $((mx)) $((my + 440)) 476 120; }
banner_changed() { [ "$(banner_area)" != "$1" ]; }
# The main window's header, beside its window buttons.
main_colour() { "$probe" at $((mx + 120)) $((my + 30)); }
main_colour_is() { [ "$(main_colour)" = "$1" ]; }

start_openbox
start_tray
start_app
wait_for "the main window did not open" main_shown
wait_for "the tray icon did not appear" tray_shown
for i in 1 2 3 4 5; do
  copy "clip $i"
  wait_for "the copy of clip $i was not recorded" has_records $i
done

# The tray menu: Open Tezmorin, Pause capture, then Settings….
settings_from_tray
wait_for "the tray menu's Settings… did not open the settings window" settings_shown
read -r sx sy < <(position "$settings")
read -r wx wy ww wh _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')
centre_x=$((wx + (ww - 710) / 2)) centre_y=$((wy + (wh - 570) / 2))
[ $((sx - centre_x)) -le 1 ] && [ $((centre_x - sx)) -le 1 ] && [ $((sy - centre_y)) -le 1 ] &&
  [ $((centre_y - sy)) -le 1 ] || fail "the settings window opened at ($sx,$sy), not centred at ($centre_x,$centre_y)"
settings_close

xdotool windowactivate --sync "$main" key ctrl+comma
wait_for "Ctrl+, in the main window did not open the settings window" settings_shown
at "$settings" "$sx" "$sy" || fail "the settings window did not open where it was"

# Side by side, so the main window's banner can be seen.
sx=0 sy=100 mx=760 my=100
xdotool windowmove "$settings" $sx $sy windowmove "$main" $mx $my
wait_for "the settings window did not move aside" at "$settings" $sx $sy
wait_for "the main window did not move aside" at "$main" $mx $my

# The ink theme's well shows its colour, b5a18c, on the Appearance page, once drawn.
settings_tab 1
ink_well() { read -r ix iy < <("$probe" find $((sx + 171)) $sy 539 570 b5a18c 3); [ -n "${ix:-}" ]; }
wait_for "the ink theme's well was not found" ink_well
orchid=$(main_colour)
xdotool mousemove "$ix" "$iy" click 1
wait_for "choosing the ink theme did not store it" grep -Eq 'theme\\?":\\?"ink' "$conf"
wait_for "choosing the ink theme did not recolour the main window (still $orchid)" eval '! main_colour_is "$orchid"'
# The ink theme's light panel is fcf9f4.
ink_panel() { "$probe" find $((mx + 120)) $((my + 30)) 1 1 fcf9f4 3 >/dev/null; }
wait_for "the main window does not show the ink theme's panel colour fcf9f4" ink_panel

settings_tab 0
before=$(banner_area)
settings_limit_field
xdotool type abc
xdotool key Tab
wait_for "leaving the limit field with \"abc\" showed no banner in the main window" banner_changed "$before"
grep -qx 'historyLimit=50' "$conf" || fail "a refused limit changed the stored limit: $(grep historyLimit "$conf")"
has_records 5 || fail "a refused limit changed the history: $(texts)"

settings_limit_field
xdotool type 3
xdotool key Return
wait_for "a limit of 3 did not trim the history file to three clips" has_records 3
[ "$(texts)" = "clip 3 | clip 4 | clip 5" ] || fail "the history did not keep the newest three clips: $(texts)"
grep -qx 'historyLimit=3' "$conf" || fail "the limit of 3 was not stored: $(grep historyLimit "$conf")"

# "Capture clipboard" is the one switch of the page that is on, in the ink accent, in the right column above the limit.
read -r cx cy < <("$probe" find $((sx + 560)) $((sy + 150)) 150 110 b78959 8) ||
  fail "the \"Capture clipboard\" switch was not found"
xdotool mousemove "$cx" "$cy" click 1
wait_for "switching capture off did not store it" grep -Eq 'paused\\?":true' "$conf"
copy "while paused"
sleep 1.5
[ "$(texts)" = "clip 3 | clip 4 | clip 5" ] || fail "a copy was recorded with capture off: $(texts)"
xdotool mousemove "$cx" "$cy" click 1
wait_for "switching capture on did not store it" grep -Eq 'paused\\?":false' "$conf"
copy "capture back on"
wait_for "a copy with capture back on was not recorded" eval '[ "$(texts)" = "capture back on | clip 4 | clip 5" ]'
echo "PASS: settings end to end"
