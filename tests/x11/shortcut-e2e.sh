#!/usr/bin/env bash
# The global shortcut on a real X server with a window manager: with another
# program's window focused, Ctrl+Alt+V shows the main window (also with Num
# Lock on, after a burst of presses, and after a keyboard layout change); a
# combination stored before start replaces it after a restart; a stored binding
# without a usable modifier falls back to Ctrl+Alt+V and grabs no bare key; a
# grab another program holds leaves the application running, which takes the
# shortcut once that program lets it go.
#   shortcut-e2e.sh <tezmorin> <tz_grab_probe>      (run under tests/with-xvfb.sh)
set -u
binary=$1 probe=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scratch-env.sh"

main_hidden() { [ -z "$(windows_of_size 476x560)" ]; }
start_shown() { start_app; wait_for "the main window did not open at launch" main_shown; }
app_running() { kill -0 "$app" 2>/dev/null; }
# Hides the window set with Escape and gives the focus to the other program.
hide_and_focus_other() {
  xdotool windowactivate --sync "$main" key Escape
  wait_for "Escape did not hide the main window" main_hidden
  xdotool windowactivate --sync "$other"
}
# Presses keys, then expects the main window shown (or, with "hidden", still hidden after a while).
press() {
  xdotool key "$1"
  if [ "${2:-}" = hidden ]; then sleep 1; main_hidden || fail "$1 showed the main window"
  else wait_for "$1 did not show the main window" main_shown; fi
}
settings="$scratch/config/Tezmorin/Tezmorin.conf"
store_binding() {  # store_binding <key> <modifiers> <label>
  sed -i "s/^shortcut=.*/shortcut=\"@ByteArray({\\\\\"key\\\\\":$1,\\\\\"modifiers\\\\\":$2,\\\\\"label\\\\\":\\\\\"$3\\\\\"})\"/" "$settings"
}
ctrl_alt=12  # X modifiers: Control | Mod1

start_openbox
start_other() { xmessage -name other "another program" 2>>"$scratch/other.log" & pids+=($!); }
other_shown() { other=$(xdotool search --onlyvisible --classname '^other$' 2>/dev/null | head -1); [ -n "$other" ]; }
# Its first window can be slow to come on a busy machine: up to 30 s, started again every 10 s.
start_other
for i in $(seq 300); do other_shown && break; [ $((i % 100)) = 0 ] && start_other; sleep 0.1; done
other_shown || { cat "$scratch/other.log"; fail "the other program's window did not appear"; }

start_shown
hide_and_focus_other
press ctrl+alt+v
[ "$(xdotool getactivewindow)" = "$main" ] || fail "the shortcut showed the main window without the focus"

hide_and_focus_other
xdotool key Num_Lock
press ctrl+alt+v
xdotool key Num_Lock

# A burst as fast as key repeat: one window, and the grab still held once.
hide_and_focus_other
for _ in $(seq 20); do xdotool key ctrl+alt+v; done
wait_for "a burst of presses did not show the main window" main_shown
[ "$(windows_of_size 476x560 | wc -l)" = 1 ] || fail "a burst of presses stacked main windows"
"$probe" 55 $ctrl_alt >/dev/null && fail "the grab was lost after a burst of presses"

hide_and_focus_other
setxkbmap de
press ctrl+alt+v
setxkbmap us

# The standard binding is stored at the first start: swap in Ctrl+Alt+K.
stop_app
grep -q '^shortcut=' "$settings" || fail "the binding was not stored"
store_binding 40 2304 K
start_shown
hide_and_focus_other
press ctrl+alt+v hidden
press ctrl+alt+k
"$probe" 55 $ctrl_alt >/dev/null || fail "Ctrl+Alt+V was still grabbed after the binding changed"

# A stored binding without a modifier never grabs the bare key.
stop_app
store_binding 9 0 V
start_shown
"$probe" 55 0 >/dev/null || fail "a stored bare V was grabbed"
hide_and_focus_other
press ctrl+alt+v

# Another program holds Ctrl+Alt+V: registration fails, the application goes on.
stop_app
"$probe" 55 $ctrl_alt hold > "$scratch/holder.log" & holder=$!; pids+=($holder)
wait_for "the other program did not take Ctrl+Alt+V" grep -q held "$scratch/holder.log"
start_shown
hide_and_focus_other
press ctrl+alt+v hidden
app_running || fail "the application ended when its shortcut was taken"
# Once the other program lets it go, the application takes the shortcut again by itself.
kill "$holder"; wait "$holder" 2>/dev/null
grabbed() { ! "$probe" 55 $ctrl_alt >/dev/null; }
wait_for "the shortcut was not taken again once the other program let it go" grabbed
press ctrl+alt+v
stop_app
echo "PASS: shortcut end to end"
