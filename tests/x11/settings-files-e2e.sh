#!/usr/bin/env bash
# Settings files that are odd or hostile, under a 5,000-clip history: each start
# shows the main window within 10 s; a limit that cannot be read trims to 50
# only after the whole history is kept beside it; a settings file that cannot be
# used (not a regular file, too large) trims nothing and is never replaced (a
# link to a device stays a link, the device a device); a start after a killed
# save leaves no half-written copy behind.
#   settings-files-e2e.sh <tezmorin>      (run under tests/with-xvfb.sh)
set -u
binary=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scratch-env.sh"
settings="$scratch/config/Tezmorin/Tezmorin.conf"
folder="$scratch/data/Tezmorin"
mkdir -p "$folder" "$scratch/config/Tezmorin"

write_history() { python3 "$here/make-history.py" "$history" 5000; }
count() { python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))))' "$1" 2>/dev/null || echo 0; }
# The window within 10 s of the start.
start_within_10s() {
  start_app
  for _ in $(seq 100); do main_shown && return 0; sleep 0.1; done
  fail "$1: no window within 10 s"
}
# Every clip of the history in the file kept beside it, and 50 in the history.
expect_kept() {
  wait_for "$1: the history was not trimmed to 50" test "$(count "$history")" = 50
  kept=$(ls "$folder"/history.json.untrimmed-* 2>/dev/null | head -1)
  [ -n "$kept" ] || fail "$1: the whole history was not kept"
  [ "$(count "$kept")" = 5000 ] || fail "$1: the kept history holds $(count "$kept") clips"
}
# The whole history kept and no copy made: a copy made now joins all 5,000 clips.
expect_whole() {
  printf '%s' "copied with $1" | xclip -selection clipboard -i
  wait_for "$1: the history was trimmed (it holds $(count "$history") clips)" test "$(count "$history")" = 5001
  ! ls "$folder"/history.json.untrimmed-* >/dev/null 2>&1 || fail "$1: a copy of the untrimmed history was made"
}
reset() { stop_app; rm -rf "$settings" "$folder"/history.json.untrimmed-*; write_history; }

start_openbox
write_history

printf '[General]\nhistoryLimit=5000.0\n' >"$settings"
start_within_10s "a limit written 5000.0"
sleep 1
[ "$(count "$history")" = 5000 ] || fail "5000.0 was not read as 5000"
reset

for limit in -1 1e23 'ab\xff\x01'; do
  printf "[General]\nhistoryLimit=$limit\n" >"$settings"
  start_within_10s "limit $limit"
  expect_kept "limit $limit"
  reset
done

head -c 4096 /dev/urandom >"$settings"
start_within_10s "random bytes"
expect_kept "random bytes"
reset

mkdir "$settings"
start_within_10s "a folder"
expect_whole "a folder"
[ -d "$settings" ] || fail "the settings folder was replaced"
rmdir "$settings"; reset

mkfifo "$settings"
start_within_10s "a FIFO"
expect_whole "a FIFO"
[ -p "$settings" ] || fail "the FIFO was replaced"
reset

# 50 MB of keys: refused with a message, not read.
python3 -c "
import sys
with open(sys.argv[1], 'w') as f:
    f.write('[General]\nhistoryLimit=5000\n')
    for i in range(3000000): f.write(f'k{i:07d}=1234567\n')
" "$settings"
start_within_10s "a 50 MB file"
expect_whole "a 50 MB file"
[ "$(stat -c %s "$settings")" -gt 40000000 ] || fail "the large settings file was replaced"
reset

ln -s /dev/null "$settings"
start_within_10s "a link to a device"
expect_whole "a link to a device"
[ -L "$settings" ] || fail "the link to a device was replaced"
[ -c /dev/null ] || fail "the device behind the link was replaced"
reset

# A save killed midway leaves its half-written copy; the next start removes it.
printf '[General]\nhistoryLimit=5000\n' >"$settings"
cp "$history" "$folder/history.json.saving-$(python3 -c 'import uuid; print(uuid.uuid4())')"
start_within_10s "after a killed save"
wait_for "the killed save's copy was left" sh -c "! ls '$folder'/history.json.saving-* >/dev/null 2>&1"
stop_app
echo "PASS: settings files end to end"
