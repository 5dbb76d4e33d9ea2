#!/bin/sh
# Runs a command under openbox once the window manager is ready (a window mapped
# while it is still starting can be left unmapped), and ends openbox after it.
#   with-openbox.sh <command> [arguments...]
openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 150); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
"$@"
status=$?
kill "$wm" 2>/dev/null
exit $status
