#!/usr/bin/env bash
# A burst of copies on a real X server: 40 texts copied 100 ms apart with xclip
# must all reach the history, in order, once each, and at least nine in ten are
# named after xclip (which forks: its first process is gone at once).
#   capture-burst.sh <tezmorin>      (run under tests/with-xvfb.sh)
set -u
binary=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scratch-env.sh"
count=40

start_openbox
"$binary" >"$scratch/app.log" 2>&1 & pids+=($!)
# The store is up once a first copy is recorded; that copy is not part of the burst.
printf 'warm-up' | xclip -selection clipboard -i
for _ in $(seq 100); do [ -s "$history" ] && break; sleep 0.1; printf 'warm-up' | xclip -selection clipboard -i; done

for i in $(seq 1 $count); do
  printf 'burst copy %02d' "$i" | xclip -selection clipboard -i
  sleep 0.1
done

texts() {
  python3 - "$history" <<'PY' 2>/dev/null
import json, sys
for clip in json.load(open(sys.argv[1])):
    if clip["searchableText"].startswith("burst copy "):
        print(clip["searchableText"])
PY
}
named_xclip() {
  python3 - "$history" <<'PY' 2>/dev/null
import json, sys
print(sum(1 for clip in json.load(open(sys.argv[1]))
          if clip["searchableText"].startswith("burst copy ") and clip["source"] == "xclip"))
PY
}
expected=$(for i in $(seq 1 $count); do printf 'burst copy %02d\n' "$i"; done)
for _ in $(seq 50); do
  if [ "$(texts)" = "$expected" ]; then
    named=$(named_xclip)
    [ "$named" -ge $((count * 9 / 10)) ] || { echo "FAIL: only $named of $count copies named xclip"; exit 1; }
    echo "PASS: $count copies 100 ms apart, all kept in order, $named named xclip"; exit 0
  fi
  sleep 0.1
done
echo "FAIL: the history holds these burst copies:"; texts
diff <(echo "$expected") <(texts)
cat "$scratch/app.log"
exit 1
