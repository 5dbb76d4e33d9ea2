#!/usr/bin/env bash
# Copies arriving while a large history is still loading, then SIGKILL at a
# random moment, round after round: the history file always holds every clip it
# held before and every clip it ever showed; a last start finds them all and
# removes the copies that killed saves left. With a form other than compact (see
# make_history.py), every launch reads the file laid out in that form.
#   load-kill-e2e.sh <tezmorin> [<form> <clips> <rounds>]   (run under tests/with-xvfb.sh)
set -u
binary=$1 form=${2:-compact} count=${3:-50000} rounds=${4:-20}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scratch-env.sh"
seen="$scratch/seen-ids"

mkdir -p "$scratch/data/Tezmorin" "$scratch/config/Tezmorin"
printf '[General]\nhistoryLimit=1000000\n' >"$scratch/config/Tezmorin/Tezmorin.conf"
python3 "$here/make_history.py" "$history" "$count" "$form"
: >"$seen"
# Every id seen so far must still be in the file; ids found now are added to
# them. The file is then laid out in the form again for the next launch.
check() { python3 - "$here" "$history" "$seen" "$form" "$1" <<'PY'
import json, sys
here, path, seen_path, form, phase = sys.argv[1:]
try:
    clips = json.load(open(path))
except Exception as error:
    print(f"FAIL: {phase}: the history file does not read: {error}"); sys.exit(1)
ids = {c["id"] for c in clips}
seen = set(open(seen_path).read().split())
missing = seen - ids
if missing:
    print(f"FAIL: {phase}: {len(missing)} of {len(seen)} clips lost ({len(ids)} in the file)"); sys.exit(1)
open(seen_path, "w").write("\n".join(seen | ids))
if form != "compact":
    sys.path.insert(0, here)
    import make_history
    make_history.write(path, clips, form)
PY
}
check "the generated history" || exit 1
inode() { stat -c %i "$history" 2>/dev/null; }
# Waits up to 15 s for a save to replace the file that was there at the start.
replaced() {
  for _ in $(seq 1500); do [ "$(inode)" != "$written" ] && return 0; sleep 0.01; done
  return 1
}
# A copy every 0.1 s, from the start of the launch until it is killed.
copy_meanwhile() {
  for n in $(seq 100); do
    printf 'copied during load %s.%s' "$1" "$n" | xclip -selection clipboard -i
    sleep 0.1
  done
}

for round in $(seq "$rounds"); do
  written=$(inode)
  "$binary" >"$scratch/app.log" 2>&1 & app=$!
  copy_meanwhile "$round" & copier=$!
  # Odd rounds: up to 0.2 s after the launch's first save, where a save holding
  # less than the whole history would show; even rounds: in the first 1.8 s.
  if [ $((round % 2)) = 1 ]; then
    delay=$((RANDOM % 200))
    replaced || fail "round $round: the launch saved nothing within 15 s"
  else
    delay=$((RANDOM % 1800))
  fi
  sleep "$((delay / 1000)).$(printf %03d $((delay % 1000)))"
  kill -KILL "$app"; wait "$app" 2>/dev/null
  kill "$copier"; wait "$copier" 2>/dev/null
  check "round $round" || exit 1
  echo "round $round: $(wc -l <"$seen") clips"
done

"$binary" >"$scratch/app.log" 2>&1 & app=$!; pids+=($app)
sleep 1.5
printf 'after the kills' | xclip -selection clipboard -i
for _ in $(seq 150); do grep -q "YWZ0ZXIgdGhlIGtpbGxz" "$history" 2>/dev/null && break; sleep 0.1; done
kill -TERM "$app"; wait "$app"; status=$?
[ "$status" = 0 ] || fail "SIGTERM ended the process with status $status"
grep -q "YWZ0ZXIgdGhlIGtpbGxz" "$history" || fail "the copy after the kills was not saved"
# Saves killed midway left their half-written copies; the start after them removed them.
ls "$scratch/data/Tezmorin"/history.json.saving-* >/dev/null 2>&1 && fail "a killed save's copy was left after a normal start"
check "after a restart" || exit 1
echo "PASS: kills during the launch load lose no clip ($(wc -l <"$seen") clips, $form)"
