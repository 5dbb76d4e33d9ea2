#!/usr/bin/env bash
# Runs every fuzzer in <build-folder> for <seconds>, starting from its checked-in
# corpus (copied, so the repository stays as it is). Fails on the first crash.
#   run-fuzzers.sh <build-folder> <seconds>
set -euo pipefail
build=$1 seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
found=0
for fuzzer in "$build"/fuzz_*; do
  [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
  found=1
  name=$(basename "$fuzzer"); name=${name#fuzz_}
  mkdir -p "$work/$name"
  [ -d "$here/corpus/$name" ] && cp -r "$here/corpus/$name/." "$work/$name/"
  echo "fuzzing $name for ${seconds}s"
  (cd "$work" && "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      "$work/$name" 2>"$work/$name.log") || { tail -60 "$work/$name.log"; exit 1; }
  grep -E '^(stat::number_of_executed_units|Done)' "$work/$name.log" || true
done
[ "$found" = 1 ] || { echo "no fuzzers in $build"; exit 1; }
echo "all fuzzers ran clean"
