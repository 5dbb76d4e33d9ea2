#!/usr/bin/env bash
# Runs one validation mode in a scratch environment and compares its PASS,
# GEOMETRY and total lines, in order, with the checked-in list.
#   run-validation-mode.sh <tezmorin> <switch> <expected-lines> [<image-folder> <image-count>]
set -u
binary=$1 switch=$2 expected=$3 images=${4:-} image_count=${5:-0}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{home,data,config,cache,tmp,run,cwd}
chmod 700 "$scratch/run"
cd "$scratch/cwd"
env HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
    XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run" TMPDIR="$scratch/tmp" \
    LC_ALL=C.UTF-8 QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" \
    "$binary" "$switch" >"$scratch/stdout" 2>"$scratch/stderr"
status=$?
cat "$scratch/stdout"
if [ "$status" -ne 0 ]; then
    echo "--- $switch exited with status $status; standard error:" >&2
    cat "$scratch/stderr" >&2
    exit 1
fi
grep -E '^(PASS: |GEOMETRY: |[0-9]+ ([a-z]+ )?checks passed$)' "$scratch/stdout" >"$scratch/actual"
if ! diff -u "$expected" "$scratch/actual"; then
    echo "--- the PASS lines differ from $expected" >&2
    exit 1
fi
if [ -n "$images" ]; then
    found=$(find "$images" -name '*.png' -size +0 2>/dev/null | wc -l)
    if [ "$found" -ne "$image_count" ]; then
        echo "--- expected $image_count images in $images, found $found" >&2
        exit 1
    fi
fi
# The temporary folders of the run must be gone.
if [ -n "$(ls -A "$scratch/tmp")" ]; then
    echo "--- the mode left files behind in its temporary folder:" >&2
    ls -la "$scratch/tmp" >&2
    exit 1
fi
exit 0
