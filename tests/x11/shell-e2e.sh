#!/usr/bin/env bash
# The application shell on a real X server with a window manager and a tray host:
# the tray icon appears; Escape hides the window set; a right click on the icon
# opens its menu and a left click shows the main window at the first-use position; a drag by the header moves it, and
# the position survives a restart. Without a tray host the main window still
# opens at launch and nothing is printed.
#   shell-e2e.sh <tezmorin>      (run under tests/with-xvfb.sh)
set -u
binary=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scratch-env.sh"

window_set_hidden() { [ -z "$(windows_of_size 476x560)$(windows_of_size 225x460)" ]; }

start_openbox

# No tray host yet: the main window opens at launch, and the program stays quiet.
start_app
wait_for "the main window did not open without a tray host" main_shown
sleep 0.5
stop_app
[ -s "$scratch/app.log" ] && fail "the program printed something without a tray host"
rm -rf "$scratch/config/Tezmorin"

start_tray

first_use_position
start_app
wait_for "the main window did not open at the first-use position ($first_x,$first_y)" main_at $first_x $first_y
wait_for "the tray icon did not appear" tray_shown

xdotool windowactivate --sync "$main" key Escape
wait_for "Escape did not hide the window set" window_set_hidden

# A right click opens the menu; after it closes, a left click shows the window.
tray_menu
xdotool key Escape
wait_for "the tray menu did not close" eval '! menu_shown'
xdotool mousemove --window "$tray" 11 11 click 1
wait_for "a click on the tray icon did not show the main window at ($first_x,$first_y)" main_at $first_x $first_y

# Drag by the middle of the header.
xdotool mousemove $((first_x + 200)) $((first_y + 20)) mousedown 1 \
        mousemove $((first_x + 250)) $((first_y + 45)) mousemove $((first_x + 300)) $((first_y + 70)) mouseup 1
moved_x=$((first_x + 100)) moved_y=$((first_y + 50))
wait_for "the header drag did not move the main window to ($moved_x,$moved_y)" main_at $moved_x $moved_y
stop_app

start_app
wait_for "the dragged position did not survive a restart" main_at $moved_x $moved_y
stop_app
echo "PASS: shell end to end"
