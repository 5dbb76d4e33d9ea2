#!/usr/bin/env bash
# Hostile clipboard owners against the running application: an owner that trickles
# an INCR transfer, one that floods it without end, one that lists the password
# hint but refuses it, one whose hint is "secret" with a line feed. After each, a
# normal copy is captured within a second, no password reaches the history file,
# and resident memory is back within 50 MB of where it was. Last, a file-size
# limit makes the save fail instead of ending the process.
#   hostile-owners.sh <tezmorin> <tz_hostile_owner>      (run under tests/with-xvfb.sh)
set -u
binary=$1 owner=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scratch-env.sh"

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$app/status"; }
has_text() { grep -qF "\"searchableText\":\"$1\"" "$history" 2>/dev/null; }
wait_until() {  # wait_until <tenths of a second> <command...>
  local tenths=$1; shift
  for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
  return 1
}

start_openbox
"$binary" >"$scratch/app.log" 2>&1 & app=$!; pids+=($app)
sleep 1.5
# Copied again until captured: a copy before the application watches the clipboard is not a change.
for _ in $(seq 10); do
  printf 'warm-up' | xclip -selection clipboard -i
  wait_until 10 has_text warm-up && break
done
has_text warm-up || fail "the warm-up copy was not captured"
baseline=$(rss_kb)

for mode in trickle flood refused-hint hint-newline; do
  "$owner" "$mode" >"$scratch/owner.log" 2>&1 & hostile=$!; pids+=($hostile)
  wait_until 50 grep -q owning "$scratch/owner.log" || fail "$mode: the hostile owner did not start"
  case $mode in
    trickle) sleep 2 ;;  # the read is under way, one byte at a time
    flood)   # the read passes its byte budget and is abandoned
      wait_until 600 grep -q ended "$scratch/owner.log" || fail "flood: the read was never abandoned" ;;
    *)       sleep 1 ;;
  esac
  kill -0 "$app" 2>/dev/null || fail "$mode: the application died"
  printf 'after %s' "$mode" | xclip -selection clipboard -i
  wait_until 10 has_text "after $mode" || fail "$mode: the next copy was not captured within a second"
  grep -q "hunter2" "$history" && fail "$mode: a password reached the history file"
  python3 -c 'import json,sys; sys.exit(any("hunter2" in c["searchableText"] for c in json.load(open(sys.argv[1]))))' "$history" \
    || fail "$mode: a password reached the history"
  back() { [ $(( $(rss_kb) - baseline )) -lt 51200 ]; }
  wait_until 50 back || fail "$mode: resident memory is $(( ($(rss_kb) - baseline) / 1024 )) MB above where it was"
  echo "ok: $mode ($(( ($(rss_kb) - baseline) / 1024 )) MB above the start)"
  kill "$hostile" 2>/dev/null; wait "$hostile" 2>/dev/null
done
kill "$app"; wait "$app" 2>/dev/null

# A file-size limit: the save fails (SIGXFSZ is ignored), the process lives on and
# the history on disk is left as it was.
before=$(md5sum <"$history")
(ulimit -f 1; exec "$binary" >"$scratch/app.log" 2>&1) & app=$!; pids+=($app)
sleep 1.5
head -c 4096 /dev/zero | tr '\0' 'z' | xclip -selection clipboard -i
sleep 1.5
kill -0 "$app" 2>/dev/null || fail "a file-size limit ended the process"
[ "$(md5sum <"$history")" = "$before" ] || fail "the history changed under a file-size limit"
echo "PASS: hostile clipboard owners"
