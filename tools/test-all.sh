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

export LC_ALL=C.UTF-8
phase "build"
# Optimized as the application is built, without debug information, which the
# tests do not need and which costs build time; the sanitizer build keeps line tables.
cmake -S "$root" -B "$root/build-test" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
cmake --build "$root/build-test" -j "$jobs"
phase "tests"
ctest --test-dir "$root/build-test" --output-on-failure -j "$jobs"

phase "sanitizer build and unit tests"
cmake -S "$root" -B "$root/build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DTEZMORIN_SANITIZE=ON -DTEZMORIN_BENCHMARKS=OFF
cmake --build "$root/build-sanitize" -j "$jobs" --target unit_tests
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-sanitize" --output-on-failure -j "$jobs" -L unit

phase "fuzzers"
cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEZMORIN_FUZZ=ON \
  -DTEZMORIN_BENCHMARKS=OFF -DBUILD_TESTING=OFF -DCMAKE_CXX_COMPILER=clang++
cmake --build "$root/build-fuzz" -j "$jobs" --target fuzzers
"$root/tests/fuzz/run-fuzzers.sh" "$root/build-fuzz/tests/fuzz" "${FUZZ_SECONDS:-60}"
phase "done"
