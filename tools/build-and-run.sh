#!/usr/bin/env bash
# Installs what is missing, builds Tezmorin and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" --target tezmorin
exec "$root/build/tezmorin" "$@"
