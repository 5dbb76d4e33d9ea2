#!/usr/bin/env bash
# The settings window on a 1920 × 1080 screen under openbox with two virtual
# desktops and a tray host. At QT_SCALE_FACTOR=2 it opens wholly on the screen
# (shorter than its 570 points, its page scrolling), and a limit typed into the
# field is in force once the window is closed with its close button. At scale 1,
# Settings… from the tray on the second desktop brings the window there, whether
# it was closed or left open on the first, and the user stays on the second.
#   settings-screen-e2e.sh <tezmorin>      (run under tests/with-xvfb.sh, screen 1920x1080)
set -u
binary=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scratch-env.sh"
conf="$scratch/config/Tezmorin/Tezmorin.conf"

named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
main_named() { main=$(named '^Tezmorin$'); [ -n "$main" ]; }
current_desktop() { xdotool get_desktop; }
on_desktop() { [ "$(current_desktop)" = "$1" ]; }
switched_to() { on_desktop "$1" || { xdotool set_desktop "$1"; on_desktop "$1"; }; }
desktop_of() { xprop -id "$1" _NET_WM_DESKTOP 2>/dev/null | sed -n 's/.*= //p'; }
settings_on() { settings_shown && [ "$(desktop_of "$settings")" = "$1" ]; }
limit_is() { grep -qx "historyLimit=$1" "$conf"; }
open_from_main() { xdotool windowactivate --sync "$main" key ctrl+comma; }
start_openbox
# Asked again until it holds: a window manager still settling may not take the first request.
two_desktops() { xdotool set_num_desktops 2; [ "$(xprop -root _NET_NUMBER_OF_DESKTOPS | sed 's/.*= //')" = 2 ]; }
wait_for "openbox did not make two desktops" two_desktops

# Scale 2: 1420 pixels wide, at most the screen's 1080 high, wholly on the screen.
QT_SCALE_FACTOR=2 start_app
wait_for "the main window did not open at scale 2" main_named
open_from_main
wait_for "Ctrl+, did not open the settings window at scale 2" settings_shown
settings_measure
[ "$settings_width" -eq 1420 ] || fail "the settings window is $settings_width pixels wide at scale 2, not 1420"
[ "$settings_height" -le 1080 ] && [ "$settings_height" -ge 720 ] || fail "the settings window is $settings_height pixels high at scale 2"
[ "$settings_x" -ge 0 ] && [ "$settings_y" -ge 0 ] && [ $((settings_x + settings_width)) -le 1920 ] &&
  [ $((settings_y + settings_height)) -le 1080 ] ||
  fail "the settings window lies at ${settings_x},${settings_y} ${settings_width}x${settings_height}, not wholly on the 1920x1080 screen"

# A typed limit, then the close button: the limit is in force.
settings_limit_field
xdotool type 200
settings_close
wait_for "the limit typed before closing is not in force: $(grep historyLimit "$conf")" limit_is 200
stop_app

# Scale 1 with a tray host, which every desktop shows.
start_tray
start_app
wait_for "the main window did not open" main_named
wait_for "the tray icon did not appear" tray_shown
settings_from_tray
wait_for "Settings… from the tray did not open the settings window on the first desktop" settings_on 0

# Left open on the first desktop, then asked for from the second.
wait_for "the second desktop was not shown" switched_to 1
settings_from_tray
wait_for "the open settings window did not come to the second desktop (it is on $(desktop_of "$settings"))" settings_on 1
on_desktop 1 || fail "opening Settings… switched the user to desktop $(current_desktop)"

# Closed on the first desktop, then asked for from the second.
settings_close
wait_for "the first desktop was not shown" switched_to 0
settings_from_tray
wait_for "Settings… did not open the settings window on the first desktop" settings_on 0
settings_close
wait_for "the second desktop was not shown" switched_to 1
settings_from_tray
wait_for "the closed settings window did not open on the second desktop (it is on $(desktop_of "$settings"))" settings_on 1
on_desktop 1 || fail "opening Settings… switched the user to desktop $(current_desktop)"
echo "PASS: settings on the screen and the desktop"
