#!/usr/bin/env bash
# One instance per data folder, and ending by signal:
# - a second start on the same display shows the first one's main window and exits 0;
# - with the lock held by another process, a start prints one line saying that
#   Tezmorin is already running, exits non-zero and touches no file;
# - SIGTERM, SIGHUP and SIGINT quit as the Quit command does: status 0, the
#   clip copied just before is saved, the lock is free again.
#   instance-e2e.sh <tezmorin>      (run under tests/with-xvfb.sh)
set -u
binary=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scratch-env.sh"
lock="$scratch/data/Tezmorin/Tezmorin.lock"

files() { (cd "$scratch" && find data config -printf '%p %m %s %T@\n' | sort; cat data/Tezmorin/* config/Tezmorin/* 2>/dev/null | md5sum); }

start_openbox
start_app
wait_for "the main window did not open" main_shown
xdotool windowactivate --sync "$main" key Escape
wait_for "Escape did not hide the main window" eval '! main_shown'

"$binary" >"$scratch/second.log" 2>&1; status=$?
[ "$status" = 0 ] || fail "a second start on the same display exited with $status: $(cat "$scratch/second.log")"
wait_for "a second start did not show the first one's main window" main_shown
kill -0 "$app" 2>/dev/null || fail "the first instance ended"

for signal in TERM HUP INT; do
  printf 'before SIG%s' "$signal" | xclip -selection clipboard -i
  expected=$(printf 'before SIG%s' "$signal" | base64)
  wait_for "the copy before SIG$signal was not saved" grep -qs "$expected" "$history"
  kill -s "$signal" "$app"; wait "$app"; status=$?
  [ "$status" = 0 ] || fail "SIG$signal ended the process with status $status"
  flock -n "$lock" true || fail "the lock was still held after SIG$signal"
  start_app
  wait_for "no start after SIG$signal" main_shown
done
kill "$app"; wait "$app"

# The lock held by a process that is not Tezmorin (another machine over a shared home).
flock "$lock" sleep 60 & holder=$!; pids+=($holder)
sleep 0.3
before=$(files)
"$binary" >"$scratch/second.log" 2>&1; status=$?
[ "$status" != 0 ] || fail "a start with the lock held elsewhere exited 0"
[ "$(wc -l <"$scratch/second.log")" = 1 ] && grep -q "Tezmorin is already running" "$scratch/second.log" \
  || fail "the message for a held lock: $(cat "$scratch/second.log")"
[ "$(files)" = "$before" ] || fail "a start with the lock held elsewhere changed files"
echo "PASS: one instance per data folder, quit by signal"
