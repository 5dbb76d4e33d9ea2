#!/usr/bin/env bash
# Runs every fuzzer in <fuzzer-folder> (the fuzz build's fuzz/) for <seconds>,
# starting from its checked-in corpus, tests/<folder>/fuzz/corpus/<name>/ (copied,
# so the repository stays as it is), as many at once as there are processors.
# Fails when any of them finds a crash.
#   run-fuzzers.sh <fuzzer-folder> <seconds>
set -euo pipefail
build=$(cd "$1" && pwd) seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
slots=$(nproc)

run_one() {
  local fuzzer=$1 name=$2
  (cd "$work" && "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      "$work/$name" 2>"$work/$name.log")
}

names=()
pids=()
for fuzzer in "$build"/fuzz_*; do
  [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer"); name=${name#fuzz_}
  mkdir -p "$work/$name"
  for corpus in "$root"/tests/*/fuzz/corpus/"$name"; do
    [ -d "$corpus" ] && cp -r "$corpus/." "$work/$name/"
  done
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do sleep 1; done
  echo "fuzzing $name for ${seconds}s"
  run_one "$fuzzer" "$name" &
  names+=("$name")
  pids+=($!)
done
[ ${#names[@]} -gt 0 ] || { echo "no fuzzers in $build"; exit 1; }

failed=0
for i in "${!names[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    echo "$name:"
    grep -E '^(stat::number_of_executed_units|Done)' "$work/$name.log" || true
  else
    echo "fuzzer $name failed:"
    tail -60 "$work/$name.log"
    failed=1
  fi
done
[ "$failed" = 0 ] || exit 1
echo "all fuzzers ran clean"
