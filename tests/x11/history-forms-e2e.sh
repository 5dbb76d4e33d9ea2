#!/usr/bin/env bash
# Histories in the forms other programs and editors write, which the launch reads
# with its general reader: 3,000 clips over a limit of 1,000 leave the newest
# 1,000 in the file; 50,000 spaced clips and a copy made as the window shows,
# then a normal quit, leave all 50,001.
#   history-forms-e2e.sh <tezmorin>      (run under tests/with-xvfb.sh)
set -u
binary=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scratch-env.sh"
settings="$scratch/config/Tezmorin/Tezmorin.conf"
mkdir -p "$scratch/data/Tezmorin" "$scratch/config/Tezmorin"
inode() { stat -c %i "$history" 2>/dev/null; }
# A save has replaced the file that was written.
replaced() { [ "$(inode)" != "$written" ]; }
# The file holds clips <first>..<last> of make_history.py, in order, then the
# clips whose texts follow; the stored clips are laid out byte for byte as the
# program writes them.
expect_clips() { python3 - "$here" "$history" "$@" <<'PY'
import base64, json, sys
here, path, first, last, *texts = sys.argv[1:]
sys.path.insert(0, here)
import make_history
raw = open(path).read()
try:
    clips = json.loads(raw)
except Exception as error:
    print(f"the history file does not read: {error}"); sys.exit(1)
expected = [make_history.clip(i) for i in range(int(first), int(last) + 1)]
if clips[:len(expected)] != expected:
    print(f"{len(clips)} clips, not clips {first} to {last} of the history"); sys.exit(1)
layout = make_history.spelled(expected, "compact")
if not (raw.startswith(layout[:-1] + ",") if texts else raw == layout):
    print("the stored clips are not laid out as the program writes them"); sys.exit(1)
copied = [base64.b64decode(c["payloads"][0]["representations"]["public.utf8-plain-text"]).decode()
          for c in clips[len(expected):]]
if copied != texts:
    print(f"after the stored clips: {copied[:3]} ({len(copied)}), expected {texts}"); sys.exit(1)
PY
}

start_openbox

printf '[General]\nhistoryLimit=1000\n' >"$settings"
for form in spaced indented newline crlf sorted; do
  python3 "$here/make_history.py" "$history" 3000 "$form"
  written=$(inode)
  start_app
  wait_for "$form: the trimmed history was not saved" replaced
  stop_app
  outcome=$(expect_clips 2000 2999) || fail "$form, over the limit: $outcome"
done

# The copy lands while the launch still reads the file (the window shows before it).
printf '[General]\nhistoryLimit=100000\n' >"$settings"
python3 "$here/make_history.py" "$history" 50000 spaced
start_app
wait_for "the main window did not show" main_shown
printf 'copied during the launch' | xclip -selection clipboard -i
saved=$(printf 'copied during the launch' | base64)
wait_for "the copy was not saved" grep -q "$saved" "$history"
kill -TERM "$app"; wait "$app"; status=$?
[ "$status" = 0 ] || fail "SIGTERM ended the process with status $status"
outcome=$(expect_clips 0 49999 'copied during the launch') || fail "spaced, a copy during the launch: $outcome"
echo "PASS: every form of the history file launches and quits with every clip"
