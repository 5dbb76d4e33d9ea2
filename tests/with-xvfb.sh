#!/bin/sh
# Runs a command on an X server of its own: Xvfb with one screen of the given
# size, which takes a free display number itself (-displayfd). xvfb-run -a
# probes the numbers from outside and, with many X tests starting at once, can
# give up after ten taken ones and run the command with no server at all.
#   with-xvfb.sh <width>x<height>x<depth> <command> [arguments...]
screen=$1
shift
dir=$(mktemp -d) || exit 1
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
mkfifo "$dir/display" || exit 1
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" >"$dir/log" 2>&1 &
server=$!
# The number, once the server takes connections; nothing when it failed to start.
read -r number <"$dir/display"
if [ -z "$number" ]; then
  echo "with-xvfb.sh: Xvfb did not start: $(tail -3 "$dir/log")" >&2
  exit 1
fi
DISPLAY=:$number "$@"
