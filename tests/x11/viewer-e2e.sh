#!/usr/bin/env bash
# The viewer on a real X server: another program copies a text and a picture;
# in the main window Down focuses the newest clip and Space opens the viewer
# with the picture; Escape closes it and the keyboard is back in the list
# (Space opens it again); a click on another program's window, or on the
# bare desktop, closes it. With the dark appearance chosen on a light desktop,
# the panel is dark.
#   viewer-e2e.sh <tezmorin> <tz_pixel_probe>      (run under tests/with-xvfb.sh)
set -u
binary=$1 probe=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scratch-env.sh"

has_records() { [ "$(records)" = "$1" ]; }
visible_named() { xdotool search --onlyvisible --class tezmorin 2>/dev/null | while read -r w; do
  [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ] && echo "$w"; done | head -1; }
viewer_shown() { viewer=$(visible_named "$1"); [ -n "$viewer" ]; }
viewer_gone() { [ -z "$(visible_named Image)$(visible_named 'Quick Look')" ]; }
main_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ]; }

start_openbox
python3 "$here/make-png.py" "$scratch/red.png" 320 200
# Another program's window, in a corner the viewer does not cover.
xmessage -geometry 200x70+1075+725 "another program" & pids+=($!)
other=""
find_other() { other=$(xdotool search --onlyvisible --name '^xmessage$' 2>/dev/null | head -1); [ -n "$other" ]; }
wait_for "the other program's window did not appear" find_other

start_app
wait_for "the main window did not open" main_shown
printf 'A text from xclip' | xclip -selection clipboard -i
wait_for "the text was not recorded" has_records 1
xclip -selection clipboard -t image/png -i "$scratch/red.png"
wait_for "the picture was not recorded" has_records 2

xdotool windowactivate --sync "$main"
wait_for "the main window did not become active" main_active
# The newest clip, the picture, is first in the list.
xdotool key --window "$main" Down
xdotool key space
wait_for "Space did not open the viewer with the picture" viewer_shown Image

xdotool key Escape
wait_for "Escape did not close the viewer" viewer_gone
wait_for "the keyboard did not go back to the main window" main_active
xdotool key space
wait_for "Space after Escape did not reopen the viewer: the keyboard is not in the list" viewer_shown Image

xdotool mousemove --window "$other" 20 20 click 1
wait_for "a click on another program's window did not close the viewer" viewer_gone
main_shown || fail "the main window went away with the viewer"

# A click on the bare desktop, which takes no focus, closes it too.
xdotool windowactivate --sync "$main"
xdotool key space
wait_for "Space did not reopen the viewer" viewer_shown Image
xdotool mousemove 5 795 click 1
wait_for "a click on the desktop did not close the viewer" viewer_gone

# The dark appearance chosen, on a light desktop: the panel is dark, not the desktop's white.
stop_app
"$probe" root f4f4f4 || fail "the desktop colour could not be set"
cat > "$scratch/config/Tezmorin/Tezmorin.conf" <<'CONF'
[General]
preferences="@ByteArray({\"previews\":true,\"previewRight\":true,\"newest\":true,\"theme\":\"orchid\",\"appearance\":\"dark\",\"icon\":\"feather\",\"filled\":false,\"paused\":false,\"separator\":\"\"})"
CONF
start_app
wait_for "the main window did not open again" main_shown
xdotool windowactivate --sync "$main"
wait_for "the main window did not become active again" main_active
xdotool key --window "$main" Down
xdotool key space
wait_for "Space did not open the viewer in the dark appearance" viewer_shown Image
read -r vx vy < <(position "$viewer")
read -r vw vh < <(xdotool getwindowgeometry "$viewer" | sed -n 's/^ *Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
# In the tool bar, beside the zoom label: the panel's own colour.
dark_at() { local c; c=$("$probe" at $((vx + vw - 30)) $((vy + 20))); [ $((16#${c:0:2})) -lt 80 ] && [ $((16#${c:2:2})) -lt 80 ] && [ $((16#${c:4:2})) -lt 80 ]; }
wait_for "the viewer's panel is $("$probe" at $((vx + vw - 30)) $((vy + 20))), not dark" dark_at
echo "PASS: viewer end to end"
