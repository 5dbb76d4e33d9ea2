#!/usr/bin/env bash
# A flood of owner changes on a real X server: four programs take the clipboard
# 750 times each, 2 ms apart, all at once; two of them answer late, as busy
# programs do, even after they lost it. In each round, whatever the clipboard
# settles on reaches the history file once, and every clip the flood left holds
# a text its owner offered, each owner's in the order it offered them.
#   capture-settles.sh <tezmorin> <tz_flood_owner>      (run under tests/with-xvfb.sh)
# ROUNDS (default 3) sets how many floods one run makes.
set -u
binary=$1 owner=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scratch-env.sh"
rounds=${ROUNDS:-3}
# How late each owner answers, in microseconds.
declare -A late=([a]=0 [b]=0 [c]=5000 [d]=20000)

has_text() { grep -qF "\"searchableText\":\"$1\"" "$history" 2>/dev/null; }
clipboard() { timeout 10 xclip -selection clipboard -o -t UTF8_STRING 2>/dev/null; }
# What is wrong with the history once round $1 settled on $2; nothing when it is right.
check_round() {
  python3 - "$history" "$1" "$2" <<'PY'
import json, re, sys
clips = [c["searchableText"] for c in json.load(open(sys.argv[1]))]
round, settled = sys.argv[2], sys.argv[3]
if clips.count(settled) != 1:
    print(f"'{settled}', on the clipboard since the flood ended, is in the history {clips.count(settled)} times;"
          f" it ends with {clips[-3:]}")
last = {}
for text in clips:
    if text == "warm-up" or re.fullmatch(r"round\d+-[a-d] \d+", text) and not text.startswith(f"round{round}-"):
        continue
    match = re.fullmatch(rf"round{round}-([a-d]) (\d+)", text)
    if not match:
        print(f"a clip holds {text!r}, which no owner offered")
    elif int(match[2]) <= last.get(match[1], 0):
        print(f"'{text}' comes after 'round{round}-{match[1]} {last[match[1]]}'")
    else:
        last[match[1]] = int(match[2])
PY
}

start_openbox
start_app
# Copied again until captured: a copy before the application watches the clipboard is not a change.
for _ in $(seq 10); do
  printf 'warm-up' | xclip -selection clipboard -i
  for _ in $(seq 10); do has_text warm-up && break 2; sleep 0.1; done
done
has_text warm-up || fail "the warm-up copy was not captured"

for round in $(seq "$rounds"); do
  owners=()
  for name in a b c d; do
    "$owner" "round$round-$name" 750 2000 "${late[$name]}" >"$scratch/owner-$name.log" 2>&1 & owners+=($!); pids+=($!)
  done
  for name in a b c d; do
    wait_for "round $round: owner $name did not finish its takes" grep -q done "$scratch/owner-$name.log"
  done
  settled=$(clipboard)
  case $settled in
    "round$round-"*) ;;
    *) fail "round $round: the clipboard settled on '$settled', not on one of the flood's texts" ;;
  esac
  for _ in $(seq 150); do has_text "$settled" && break; sleep 0.1; done
  problems=$(check_round "$round" "$settled")
  [ -z "$problems" ] || fail "round $round: $problems"
  kill -0 "$app" 2>/dev/null || fail "round $round: the application died"
  echo "ok: round $round settled on '$settled'"
  kill "${owners[@]}" 2>/dev/null; wait "${owners[@]}" 2>/dev/null
done
echo "PASS: $rounds floods of four owners, each one's settled content recorded once"
