#!/usr/bin/env bash
# Installs what is missing, builds Tezmorin and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The application needs an X11 session; the validation modes run without one.
case "${1:-}" in
  --self-test|--validate-windows|--render-validation) ;;
  *)
    if [ -z "${DISPLAY:-}" ]; then
      echo "Tezmorin needs an X11 session, and DISPLAY is not set." >&2
      echo "To try it without a desktop: xvfb-run -a $0" >&2
      exit 1
    fi
    ;;
esac
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" --target tezmorin
exec "$root/build/tezmorin" "$@"
