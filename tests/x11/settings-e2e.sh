#!/usr/bin/env bash
# The settings window on a real X server with a window manager and a tray host:
# it opens from the tray menu and with Ctrl+, in the main window, as one window
# centred on the screen, and its close button closes it.
#   settings-e2e.sh <tezmorin> <tz_pixel_probe>      (run under xvfb-run -a)
set -u
binary=$1 probe=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scratch-env.sh"

settings_shown() { settings=$(windows_of_size 710x570 | head -1); [ -n "$settings" ]; }
settings_gone() { [ -z "$(windows_of_size 710x570)" ]; }
tray_shown() { tray=$(windows_of_size 22x22 | head -1); [ -n "$tray" ]; }
menu_shown() { [ -n "$(xdotool search --onlyvisible --class tezmorin 2>/dev/null | while read -r w; do
  xdotool getwindowgeometry "$w" | grep -Eq 'Geometry: (22x22|476x560)$' || echo "$w"; done)" ]; }
# The settings window's close button, the first of its three round buttons.
close_settings() {
  xdotool mousemove --window "$settings" 25 25 click 1
  wait_for "the close button did not close the settings window" settings_gone
}

openbox >/dev/null 2>&1 & pids+=($!)
trayer --edge top --align right --widthtype pixel --width 100 --heighttype pixel --height 24 \
       --SetDockType true --SetPartialStrut false >/dev/null 2>&1 & pids+=($!)
sleep 0.5
start_app
wait_for "the main window did not open" main_shown
wait_for "the tray icon did not appear" tray_shown

# The tray menu: Open Tezmorin, Pause capture, then Settings….
xdotool mousemove --window "$tray" 11 11 click 3
wait_for "a right click on the tray icon opened no menu" menu_shown
xdotool key Down Down Down Return
wait_for "the tray menu's Settings… did not open the settings window" settings_shown
read -r sx sy < <(position "$settings")
read -r wx wy ww wh _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')
centre_x=$((wx + (ww - 710) / 2)) centre_y=$((wy + (wh - 570) / 2))
[ $((sx - centre_x)) -le 1 ] && [ $((centre_x - sx)) -le 1 ] && [ $((sy - centre_y)) -le 1 ] &&
  [ $((centre_y - sy)) -le 1 ] || fail "the settings window opened at ($sx,$sy), not centred at ($centre_x,$centre_y)"
close_settings

xdotool windowactivate --sync "$main" key ctrl+comma
wait_for "Ctrl+, in the main window did not open the settings window" settings_shown
[ "$(position "$settings")" = "$sx $sy" ] || fail "the settings window did not open where it was"
echo "PASS: settings end to end"
