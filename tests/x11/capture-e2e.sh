#!/usr/bin/env bash
# End to end on a real X server: other programs copy with xclip while the main
# window is open, tezmorin records the clips under the copying program's name and
# saves them; a restart merges the saved history without duplicates.
#   capture-e2e.sh <tezmorin>      (run under tests/with-xvfb.sh)
set -u
binary=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scratch-env.sh"

start_openbox
# Up to 30 s: a loaded CI machine runs many tests at once.
wait_for_records() {
  for _ in $(seq 300); do [ "$(records)" = "$1" ] && return 0; sleep 0.1; done
  fail "expected $1 records in the history, found $(records)"
}

python3 "$here/make-png.py" "$scratch/red.png" 7 5

# The store watches the clipboard before the main window shows: a copy made
# earlier is what the clipboard held at the start, not a change.
start_app; wait_for "the main window did not open" main_shown
printf 'Hello from xclip\nsecond line' | xclip -selection clipboard -i
wait_for_records 1
printf '<p>Some <b>bold</b> words</p>' | xclip -selection clipboard -t text/html -i
wait_for_records 2
xclip -selection clipboard -t image/png -i "$scratch/red.png"
wait_for_records 3
printf '{\\rtf1\\ansi Hello {\\b RTF} world}' | xclip -selection clipboard -t text/rtf -i
wait_for_records 4
stop_app

python3 "$here/check-history.py" "$history" first || exit 1

# The store watches the clipboard before the main window shows: a copy made
# earlier is what the clipboard held at the start, not a change.
start_app; wait_for "the main window did not open" main_shown
# In the foreground (-quiet) xclip keeps the window it owns the clipboard with.
printf 'After restart' | xclip -quiet -selection clipboard -i >/dev/null 2>&1 & pids+=($!)
wait_for_records 5
stop_app
python3 "$here/check-history.py" "$history" merged || exit 1
echo "PASS: capture end to end"
