#!/usr/bin/env bash
# Installs what is missing, builds Tezmorin and runs every test: the unit tests,
# the validation modes and the X11 tests (ctest), the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzzer for a bounded time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
# Each phase says how long the run has taken so far, so slow phases show in CI logs.
phase() { echo "== $1 (at ${SECONDS}s)"; }
phase "dependencies"
"$root/tools/install-deps.sh" --test
df -h "$root" | tail -1

export LC_ALL=C.UTF-8
cd "$root"
# The configurations are CMakePresets.json's: test, sanitize, fuzz.
phase "build"
# Optimized as the application is built, without debug information, which the
# tests do not need and which costs build time; the sanitizer build keeps line tables.
cmake --preset test
cmake --build --preset test -j "$jobs"
phase "tests"
ctest --preset test -j "$jobs"
# Each precompiled header is about 170 MB and a finished build no longer needs
# them; a small CI disk does not hold two builds' worth.
free_pch() { find "$root/$1" -name '*.gch' -delete; }
free_pch build-test

phase "sanitizer build and unit tests"
cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"
free_pch build-sanitize

phase "fuzzers"
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
"$root/tools/run-fuzzers.sh" "$root/build-fuzz/fuzz" "${FUZZ_SECONDS:-60}"
phase "done"
df -h "$root" | tail -1
