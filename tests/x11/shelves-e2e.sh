#!/usr/bin/env bash
# The two shelves on a real X server with a window manager: three texts copied
# with xclip become clips; checking two rows slides the stack shelf out; a drag
# of its second row above the first reorders the stack; "Copy stack" puts both
# texts on the clipboard in the new order with the chosen separator (New line);
# focusing a clip and pressing "Copy again" puts that clip back.
#   shelves-e2e.sh <tezmorin> <tz_ping_probe>      (run under tests/with-xvfb.sh)
set -u
binary=$1 ping_probe=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scratch-env.sh"

FAIL_SCREENSHOT=${SHELVES_SCREENSHOT:-}
history_has() { grep -q "\"title\" *: *\"$1\"" "$scratch/data/Tezmorin/history.json" 2>/dev/null; }
clipboard_is() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }
# The visible shelf whose left edge is at x = $1 (the stack on the left, the preview on the right).
shelf_at_x() {
  for w in $(windows_of_size 225x460); do
    read -r x _ < <(position "$w")
    [ "$x" = "$1" ] && { echo "$w"; return 0; }
  done
  return 1
}
click() { xdotool mousemove "$1" "$2" sleep 0.1 click 1; caught_up; }

start_openbox
first_use_position
start_app
wait_for "the main window did not open at the first-use position ($first_x,$first_y)" main_at $first_x $first_y
mx=$first_x my=$first_y

for text in alpha beta gamma; do
    printf '%s' "$text" | xclip -selection clipboard
    wait_for "the copy of \"$text\" was not recorded" history_has "$text"
done

# Newest first: gamma, beta, alpha. Rows are 72 apart below the search row; the
# check box sits 26 points in from the left edge.
row_y() { echo $((my + 123 + 72 * $1 + 35)); }
click $((mx + 26)) "$(row_y 2)"   # alpha
click $((mx + 26)) "$(row_y 1)"   # beta
stack_x=$((mx - 224)) preview_x=$((mx + 475))
stack_shown() { stack=$(shelf_at_x $stack_x); [ -n "$stack" ]; }
# Only at the end of its slide is it at that x.
wait_for "checking two rows did not slide the stack shelf out" stack_shown
read -r sx sy < <(position "$stack")

# Stack rows: 51 apart below the header; drag row 2 (beta) onto the upper half of row 1.
header=56
xdotool mousemove $((sx + 80)) $((sy + header + 51 + 25)) mousedown 1 sleep 0.1
for step in 5 10 20 30 40 50 60 70; do
    xdotool mousemove $((sx + 80)) $((sy + header + 51 + 25 - step)) sleep 0.05
done
xdotool mousemove $((sx + 80)) $((sy + header + 8)) sleep 0.2 mouseup 1
caught_up

# "Between items": New line, then "Copy stack".
click $((sx + 225 - 14 - 50)) $((sy + 460 - 18 - 37 - 12 - 8))
wait_for "\"Between items\" opened no menu" menu_shown
xdotool key Down Down Return
wait_for "the \"Between items\" menu did not close" eval '! menu_shown'
click $((sx + 112)) $((sy + 460 - 18 - 18))
expected=$(printf 'beta\nalpha')
wait_for "Copy stack did not put \"beta, alpha\" on the clipboard (found: $(xclip -o -selection clipboard 2>/dev/null | tr '\n' '|'))" \
    clipboard_is "$expected"

# The stack clip is now the newest row; gamma is row 1. Focusing it shows the preview shelf.
click $((mx + 240)) "$(row_y 1)"
preview_shown() { preview=$(shelf_at_x $preview_x); [ -n "$preview" ]; }
wait_for "focusing a clip did not slide the preview shelf out" preview_shown
read -r px py < <(position "$preview")
printf 'other' | xclip -selection clipboard
wait_for "the copy of \"other\" was not recorded" history_has other
click $((px + 112)) $((py + 460 - 18 - 18))
wait_for "Copy again did not put \"gamma\" back on the clipboard (found: $(xclip -o -selection clipboard 2>/dev/null))" \
    clipboard_is gamma
echo "PASS: shelves end to end"
