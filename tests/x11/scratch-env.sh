# Sourced by the X11 tests: a scratch HOME and XDG folders for the run, a cleanup
# that ends every process listed in `pids` and removes the folder, and the helpers
# the scripts share. The script sets `binary` (the application) before it sources this.
scratch=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$scratch"; }
trap cleanup EXIT
mkdir -p "$scratch"/{home,data,config,cache,tmp,run}
chmod 700 "$scratch/run"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
       XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run" TMPDIR="$scratch/tmp" \
       LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
history="$scratch/data/Tezmorin/history.json"

# Says what failed, with a screenshot into $FAIL_SCREENSHOT when it is set, and the application's output.
fail() {
  echo "FAIL: $*"
  [ -n "${FAIL_SCREENSHOT:-}" ] && import -window root "$FAIL_SCREENSHOT" 2>/dev/null
  echo "--- application output:"; cat "$scratch/app.log" 2>/dev/null; exit 1
}
# wait_for <description> <command...>: up to 15 s, since CI machines run many tests at once.
wait_for() {
  local what=$1; shift
  for _ in $(seq 150); do "$@" && return 0; sleep 0.1; done
  fail "$what"
}
start_app() { "$binary" "$@" >"$scratch/app.log" 2>&1 & app=$!; pids+=($app); }
stop_app() { kill "$app"; wait "$app" 2>/dev/null; }
# Our visible windows of one size ("476x560" the main window, "225x460" a shelf, "22x22" the tray icon).
windows_of_size() {
  for w in $(xdotool search --onlyvisible --class tezmorin 2>/dev/null); do
    xdotool getwindowgeometry "$w" | grep -q "Geometry: $1\$" && echo "$w"
  done
}
position() { xdotool getwindowgeometry "$1" | sed -n 's/^ *Position: \([-0-9]*\),\([-0-9]*\).*/\1 \2/p'; }
main_shown() { main=$(windows_of_size 476x560 | head -1); [ -n "$main" ]; }
main_at() { main_shown && [ "$(position "$main")" = "$1 $2" ]; }
# Where the main window opens on first use: centred on the work area, 54 points
# below its top; sets first_x and first_y.
first_use_position() {
  local wx wy ww
  read -r wx wy ww _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')
  first_x=$((wx + ww / 2 - 238)) first_y=$((wy + 54))
}
# The application has handled every event sent before this: it answers a
# window manager's ping sent after them (tz_ping_probe in $ping_probe).
caught_up() { "$ping_probe" "$main" 15000 >/dev/null || fail "the application answered no ping within 15 s"; }
records() { python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))))' "$history" 2>/dev/null || echo 0; }
# The window manager, ready before anything maps a window: a window mapped while
# it is still starting can be left unmapped for good. It sets its check window
# before the work area: both are waited for.
wm_ready() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
    xprop -root _NET_WORKAREA 2>/dev/null | grep -q ' = '
}
# openbox has been seen, rarely and only under load, to end or stall before it
# is ready; then it is started again, up to three times, and its output shown.
start_openbox() {
  local wm
  for _ in 1 2 3; do
    openbox >"$scratch/openbox.log" 2>&1 & wm=$!; pids+=($wm)
    for _ in $(seq 150); do
      wm_ready && return 0
      kill -0 "$wm" 2>/dev/null || break
      sleep 0.1
    done
    kill "$wm" 2>/dev/null
  done
  fail "the window manager did not start: $(tail -5 "$scratch/openbox.log")"
}
# The settings window, found by its title whatever its size, and its controls
# found from its geometry: `scale` pixels per point of its 710-point width;
# right-hand controls are measured from its right edge.
settings_shown() { settings=$(xdotool search --onlyvisible --name '^Tezmorin Settings$' 2>/dev/null | head -1); [ -n "$settings" ]; }
settings_gone() { ! settings_shown; }
settings_measure() {
  eval "$(xdotool getwindowgeometry --shell "$settings" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  settings_x=$X settings_y=$Y settings_width=$WIDTH settings_height=$HEIGHT scale=$((WIDTH / 710))
}
settings_click() { xdotool mousemove --window "$settings" "$1" "$2" click 1; }
# The close button (the first of the window's buttons, 20 in from the corner).
settings_close() {
  settings_measure
  settings_click $((25 * scale)) $((25 * scale))
  wait_for "the close button did not close the settings window" settings_gone
}
# A sidebar tab: 0 General, 1 Appearance, 2 History, 3 About (header 103, one every 36).
settings_tab() { settings_measure; settings_click $((80 * scale)) $(((123 + 36 * $1) * scale)); }
# The history limit field of the General page, its text selected: right column
# (page padding 26, row padding 13, half the field's 85), the first WORKSPACE row.
settings_limit_field() {
  settings_measure
  settings_click $((settings_width - (26 + 13 + 42) * scale)) $((264 * scale))
  xdotool key ctrl+a
}
# A menu of ours is up: a visible window that is not the tray icon, a shelf,
# the main window ($main) or the settings window ($settings).
menu_shown() {
  for w in $(xdotool search --onlyvisible --class tezmorin 2>/dev/null); do
    [ "$w" = "${main:-}" ] || [ "$w" = "${settings:-}" ] && continue
    xdotool getwindowgeometry "$w" | grep -Eq 'Geometry: (22x22|225x460)$' || return 0
  done
  return 1
}
# A tray host (trayer with the given options), its panel made before the
# application looks for a tray (it is mapped only once it holds an icon); its
# process is `tray_host`.
tray_host_ready() { xdotool search --classname '^trayer$' >/dev/null 2>&1; }
start_trayer() {
  trayer "$@" >/dev/null 2>&1 & tray_host=$!; pids+=($tray_host)
  wait_for "the tray host did not start" tray_host_ready
}
# A tray host at the top right, which every desktop shows, and our icon in it.
start_tray() {
  start_trayer --edge top --align right --widthtype pixel --width 100 --heighttype pixel --height 24 \
               --SetDockType true --SetPartialStrut false
}
tray_shown() { tray=$(windows_of_size 22x22 | head -1); [ -n "$tray" ]; }
# The tray icon's menu, by one right click. Like a user, it leaves half a second
# after its last click: two right presses on one spot within the double-click
# interval (400 ms) make a double click, which opens no menu.
tray_click_at=0
tray_menu() {
  while [ $(($(date +%s%3N) - tray_click_at)) -lt 500 ]; do sleep 0.05; done
  xdotool mousemove --window "$tray" 11 11 click 3
  tray_click_at=$(date +%s%3N)
  wait_for "a right click on the tray icon opened no menu" menu_shown
}
# Settings… from the tray menu (its third entry).
settings_from_tray() {
  tray_menu
  xdotool key Down Down Down Return
}
