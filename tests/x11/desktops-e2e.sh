#!/usr/bin/env bash
# The main window follows the user to the virtual desktop they are on (openbox
# offers four): left up on the first desktop, the hot key on the second shows it
# there, and the viewer opened from it opens there too; hidden, the hot key on
# the first brings it back there; a second start on the third brings it to the third.
#   desktops-e2e.sh <tezmorin>      (run under tests/with-xvfb.sh)
set -u
binary=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scratch-env.sh"

desktop_of() { xdotool get_desktop_for_window "$1" 2>/dev/null; }
on_desktop() { [ "$(xdotool get_desktop)" = "$1" ]; }
main_hidden() { [ -z "$(windows_of_size 476x560)" ]; }
# The main window shown on the desktop the user is on.
main_here() { main_shown && [ "$(desktop_of "$main")" = "$(xdotool get_desktop)" ]; }
has_records() { [ "$(records)" = "$1" ]; }
viewer_here() {
  viewer=$(xdotool search --onlyvisible --name '^Quick Look$' 2>/dev/null | head -1)
  [ -n "$viewer" ] && [ "$(desktop_of "$viewer")" = "$(xdotool get_desktop)" ]
}
viewer_gone() { [ -z "$(xdotool search --onlyvisible --name '^Quick Look$' 2>/dev/null)" ]; }
switch_to() {  # switch_to <desktop>: the user goes there, leaving the window behind
  xdotool set_desktop "$1"
  wait_for "the desktop did not change to $1" on_desktop "$1"
  wait_for "the main window still showed after the switch to desktop $1" main_hidden
}

start_openbox
# The desktops are published a moment after the window manager says it runs.
desktops_offered() { [ "$(xdotool get_num_desktops 2>/dev/null || echo 0)" -ge 3 ]; }
wait_for "openbox offers fewer than three desktops" desktops_offered
start_app
wait_for "the main window did not open" main_shown
first=$main
[ "$(desktop_of "$main")" = 0 ] || fail "the main window did not open on the first desktop"

switch_to 1
xdotool key ctrl+alt+v
wait_for "the hot key did not show the main window on the second desktop" main_here
[ "$main" = "$first" ] || fail "the hot key made another main window"

printf 'copied on the second desktop' | xclip -selection clipboard -i
wait_for "the copy was not recorded" has_records 1
xdotool windowactivate --sync "$main" key --window "$main" Down
xdotool key space
wait_for "Space did not open the viewer on the second desktop" viewer_here
xdotool key Escape
wait_for "Escape did not close the viewer" viewer_gone

# Hidden on the second desktop, called back on the first.
xdotool key Escape
wait_for "Escape did not hide the main window" main_hidden
xdotool set_desktop 0
wait_for "the desktop did not change to 0" on_desktop 0
xdotool key ctrl+alt+v
wait_for "the hot key did not show the hidden main window on the first desktop" main_here

switch_to 2
"$binary" >"$scratch/second.log" 2>&1 || fail "a second start failed: $(cat "$scratch/second.log")"
wait_for "a second start did not show the main window on the third desktop" main_here
echo "PASS: the windows follow the user to the current desktop"
