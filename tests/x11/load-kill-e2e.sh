#!/usr/bin/env bash
# A copy made while a 50,000-clip history is still loading, then SIGKILL at a
# random moment, 20 times over: the history file always holds every clip it held
# before and every clip it ever showed; a last start finds them all and removes
# the copies that killed saves left.
#   load-kill-e2e.sh <tezmorin>      (run under tests/with-xvfb.sh)
set -u
binary=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scratch-env.sh"
seen="$scratch/seen-ids"

mkdir -p "$scratch/data/Tezmorin" "$scratch/config/Tezmorin"
printf '[General]\nhistoryLimit=1000000\n' >"$scratch/config/Tezmorin/Tezmorin.conf"
python3 - "$history" "$seen" <<'PY'
import base64, json, sys, uuid
clips = []
for i in range(50000):
    text = f"clip number {i} of the loaded history"
    clips.append({"id": str(uuid.UUID(int=i + 1)).upper(), "date": 7e8 + i, "source": "Generator",
                  "payloads": [{"representations": {"public.utf8-plain-text": base64.b64encode(text.encode()).decode()}}],
                  "title": text, "kind": "Plain text", "searchableText": text, "metadata": "Plain text"})
open(sys.argv[1], "w").write(json.dumps(clips, separators=(",", ":")))
open(sys.argv[2], "w").write("\n".join(c["id"] for c in clips))
PY
chmod 600 "$history"
# Every id seen so far must still be in the file; ids found now are added to them.
check() { python3 - "$history" "$seen" "$1" <<'PY'
import json, sys
path, seen_path, phase = sys.argv[1:]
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
PY
}

for round in $(seq ${ROUNDS:-20}); do
  "$binary" >"$scratch/app.log" 2>&1 & app=$!
  # The copy lands once the application watches the clipboard, while it loads.
  sleep 0.4
  printf 'copied during load %s' "$round" | xclip -selection clipboard -i
  sleep "$(python3 -c 'import random; print(round(random.uniform(0, 1.4), 2))')"
  kill -KILL "$app"; wait "$app" 2>/dev/null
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
echo "PASS: kills during the launch load lose no clip ($(wc -l <"$seen") clips)"
