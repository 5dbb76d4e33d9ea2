#!/usr/bin/env bash
# Installs what building, running and testing Tezmorin need on Debian 12 (as root).
#   install-deps.sh          build and run
#   install-deps.sh --test   also what the tests need
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-private-dev libgl-dev qt6-image-formats-plugins
  libxcb1-dev libxcb-xfixes0-dev libxcb-randr0-dev libxcb-xinput-dev libxcb-res0-dev libx11-dev
  libsimdjson-dev libgumbo-dev libexpected-dev
  libgtest-dev libbenchmark-dev
  fonts-inter fonts-noto-color-emoji adwaita-icon-theme
)
if [ "${1:-}" = "--test" ]; then
  packages+=(xvfb xauth xclip xdotool x11-utils x11-xkb-utils openbox trayer python3 desktop-file-utils clang libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  # apt's output goes to a log, shown only when apt fails.
  log=$(mktemp "${TMPDIR:-/tmp}/tezmorin-apt.XXXXXX")
  echo "Installing ${#missing[@]} Debian packages (log: $log)…"
  if ! { apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "apt-get failed; its output is above and in $log" >&2
    exit 1
  fi
  rm -f "$log"
fi
