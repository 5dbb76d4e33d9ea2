#!/usr/bin/env bash
# The application on an ordinary desktop without a compositor (openbox and a
# trayer panel): the screen shows the desktop, not grey squares, at the main
# window's corners outside its card; the tray icon reads on a dark and on a
# light panel (contrast at least 3:1); a clip copied with xclip while the
# window is open is named after xclip.
#   desktop-e2e.sh <tezmorin> <tz_pixel_probe>      (run under tests/with-xvfb.sh)
set -u
binary=$1 probe=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scratch-env.sh"

window_of_size() { local w; w=$(windows_of_size "$1" | head -1); [ -n "$w" ] && echo "$w"; }
geometry() { xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)='; }
pixel() { "$probe" at "$1" "$2"; }

desktop=3060a0
start_openbox
# After the window manager: the server resets the root when its last client leaves.
"$probe" root $desktop || fail "the desktop colour could not be set"

run_on_panel() {  # run_on_panel <panel colour RRGGBB>
  local panel=$1
  start_trayer --edge top --align right --widthtype pixel --width 100 --heighttype pixel --height 24 \
               --transparent true --alpha 0 --tint 0x$panel --SetDockType true --SetPartialStrut false
  start_app
  wait_for "the main window did not open" window_of_size 476x560 >/dev/null
  main=$(window_of_size 476x560)
  wait_for "the tray icon did not appear on the $panel panel" window_of_size 22x22 >/dev/null
  icon=$(window_of_size 22x22)
}

stop() { stop_app; kill "$tray_host"; wait "$tray_host" 2>/dev/null; }

# Corners: one pixel inside each corner of the window lies outside the rounded card.
run_on_panel 202020
eval "$(geometry "$main")"
corners_show_desktop() {
  for at in "$((X + 1)) $((Y + 1))" "$((X + WIDTH - 2)) $((Y + 1))" \
            "$((X + 1)) $((Y + HEIGHT - 2))" "$((X + WIDTH - 2)) $((Y + HEIGHT - 2))"; do
    [ "$(pixel $at)" = $desktop ] || return 1
  done
}
wait_for "a corner outside the card shows $(pixel $((X + 1)) $((Y + 1))), not the desktop" corners_show_desktop
[ "$(pixel $((X + WIDTH / 2)) $((Y + HEIGHT / 2)))" != $desktop ] || fail "the card itself is not drawn"

# The copying program: a foreground xclip keeps its window while it owns the clipboard.
printf 'Copied while the window is open' | xclip -quiet -selection clipboard -i >/dev/null 2>&1 & pids+=($!)
source_named() {
  [ -f "$history" ] && python3 - "$history" <<'PY'
import json, sys
clips = json.load(open(sys.argv[1]))
sys.exit(0 if clips and clips[-1]["title"] == "Copied while the window is open" else 1)
PY
}
wait_for "the clip copied with xclip was not recorded" source_named
source=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))[-1]["source"])' "$history")
[ "$source" = xclip ] || fail "the clip copied with xclip reads \"$source\", not \"xclip\""

# The tray icon against the panel beside it, on a dark and on a light panel.
check_icon() {  # check_icon <panel colour>
  eval "$(geometry "$icon")"
  local beside
  beside=$(pixel $((X - 3)) $((Y + HEIGHT / 2)))
  "$probe" dump "$X" "$Y" "$WIDTH" "$HEIGHT" | python3 -c '
import sys
def luminance(hex):
    def channel(c):
        c = int(c, 16) / 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(hex[i:i + 2]) for i in (0, 2, 4))
    return 0.2126 * r + 0.7152 * g + 0.0722 * b
def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)
panel = sys.argv[1]
readable = sum(contrast(p.strip(), panel) >= 3 for p in sys.stdin)
# The drawing, not an antialiased speck: a stroke of pixels reads against the panel.
sys.exit(0 if readable >= 20 else 1)
' "$beside" || fail "the tray icon does not read on the $1 panel (beside it: $beside)"
}
check_icon 202020
stop

run_on_panel f0f0f0
check_icon f0f0f0
stop
echo "desktop end to end: corners, copying program and tray icon passed"
