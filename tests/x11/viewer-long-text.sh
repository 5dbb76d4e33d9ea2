#!/usr/bin/env bash
# A long text never freezes the program: another program copies a text of one
# line of 1.1 MB; Space opens it in the viewer; the viewer's window keeps
# answering the window manager's ping while the text goes in, five copies made
# meanwhile are all saved, and Escape closes the viewer.
#   viewer-long-text.sh <tezmorin> <tz_ping_probe>      (run under tests/with-xvfb.sh)
set -u
binary=$1
ping_probe=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scratch-env.sh"

has_records() { [ "$(records)" = "$1" ]; }
viewer_shown() { viewer=$(xdotool search --onlyvisible --name '^Quick Look$' 2>/dev/null | head -1); [ -n "$viewer" ]; }
viewer_gone() { ! viewer_shown; }
main_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ]; }
# The window answers a ping within the probe's bound; says how long it took.
answers() { local took; took=$("$ping_probe" "$1" 15000) || return 1; echo "ping answered in $took ms"; }

start_openbox
start_app
wait_for "the main window did not open" main_shown
# One line without a single space: the hardest case for line breaking.
python3 -c 'import sys; sys.stdout.write("abcdefghij" * 110000)' > "$scratch/long.txt"
xclip -selection clipboard -i "$scratch/long.txt"
wait_for "the long text was not recorded" has_records 1

xdotool windowactivate --sync "$main"
wait_for "the main window did not become active" main_active
xdotool key --window "$main" Down
xdotool key space
wait_for "Space did not open the viewer" viewer_shown
answers "$viewer" || fail "the viewer did not answer a ping while it showed the long text"

for n in 1 2 3 4 5; do
  printf 'copy %s made while the viewer shows the long text' "$n" | xclip -selection clipboard -i
  wait_for "copy $n made meanwhile was not saved" has_records $((n + 1))
  answers "$main" || fail "the main window did not answer a ping after copy $n"
done
viewer_shown || fail "the viewer went away"
xdotool windowactivate --sync "$viewer" 2>/dev/null
xdotool key Escape
wait_for "Escape did not close the viewer" viewer_gone
echo "PASS: a long text in the viewer"
