#!/usr/bin/env bash
# How long a capture holds the program's event loop, as a window manager sees it:
# the program runs under openbox with its main window shown on a history of
# 999,990 clips and on one of 1,000,000 (the limit is 1,000,000, so there each
# capture also trims the oldest clip). While xclip copies a new text and the
# program captures and saves it, the main window is pinged (_NET_WM_PING) one
# ping after the other; each copy reports the longest answer. The idle figure is
# the longest answer over as long a watch with nothing copied.
#   capture-ping.sh <tezmorin> <tz_ping_probe> [copies]    (run under tests/with-xvfb.sh)
# COUNTS (default "999990 1000000") sets the history sizes, WATCH_MS (default
# 3000) how long each copy is watched at least: long enough for the capture,
# the list and the window to settle; the watch goes on until the save is seen.
set -u
binary=$1 ping_probe=$2 copies=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/x11/scratch-env.sh"
watch_ms=${WATCH_MS:-3000}

inode() { stat -c %i "$history" 2>/dev/null; }
has_text() { grep -qF "\"searchableText\":\"$1\"" "$history" 2>/dev/null; }
# <count> clips in the program's compact form, written one by one.
make_history() {
  python3 - "$here/../tests/x11" "$history" "$1" <<'PY'
import json, sys
sys.path.insert(0, sys.argv[1])
from make_history import clip
with open(sys.argv[2], "w") as out:
    out.write("[" + ",".join(json.dumps(clip(i), separators=(",", ":")) for i in range(int(sys.argv[3]))) + "]")
PY
}
# The longest ping answer over a watch, in ms.
watch() { "$ping_probe" "$main" 10000 "$watch_ms" | cut -d' ' -f1; }

# Copies the text until the history file holds it: the launch's merge comes
# first, and a copy before the program watches the clipboard is not a change.
warm_up() {
  for _ in $(seq 60); do
    printf 'warm-up' | xclip -selection clipboard -i
    for _ in $(seq 50); do has_text warm-up && return 0; sleep 0.1; done
  done
  fail "the warm-up copy was not saved"
}

# One copy under watch; `answer`: its longest answer. The watch goes on, a second
# at a time, until the save is seen (up to a minute).
copy_watched() {
  local written probe more
  written=$(inode)
  "$ping_probe" "$main" 10000 "$watch_ms" >"$scratch/ping" & probe=$!
  sleep 0.2
  printf 'copied text %s' "$1" | xclip -selection clipboard -i
  wait "$probe" || fail "a ping went unanswered for 10 s"
  answer=$(cut -d' ' -f1 "$scratch/ping")
  for _ in $(seq 60); do
    [ "$(inode)" != "$written" ] && return 0
    more=$("$ping_probe" "$main" 10000 1000) || fail "a ping went unanswered for 10 s"
    answer=$(printf '%s\n' "$answer" "${more%% *}" | sort -g | tail -1)
  done
  fail "copy $1 was not saved within a minute"
}

start_openbox
for count in ${COUNTS:-999990 1000000}; do
  mkdir -p "$scratch/data/Tezmorin" "$scratch/config/Tezmorin"
  printf '[General]\nhistoryLimit=1000000\n' >"$scratch/config/Tezmorin/Tezmorin.conf"
  make_history "$count"
  start_app
  wait_for "the main window did not show" main_shown
  warm_up
  sleep 5  # the launch hands its scratch memory back
  idle=$(watch)
  answers=()
  for n in $(seq "$copies"); do
    copy_watched "$count.$n"
    answers+=("$answer")
    sleep 1
  done
  longest=$(printf '%s\n' "${answers[@]}" | sort -g | tail -1)
  echo "$count clips (limit 1000000): idle ${idle} ms; longest ping answer per copy: ${answers[*]} ms (longest $longest)"
  stop_app
  rm -f "$history"
done
