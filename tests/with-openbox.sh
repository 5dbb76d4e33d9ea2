#!/bin/sh
# Runs a command under openbox once the window manager is ready (a window mapped
# while it is still starting can be left unmapped), and ends openbox after it.
#   with-openbox.sh <command> [arguments...]
# openbox has been seen, rarely and only under load, to end or stall before it
# is ready; then it is started again, up to three times.
ready() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
    xprop -root _NET_WORKAREA 2>/dev/null | grep -q ' = '
}
for _ in 1 2 3; do
  openbox >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 150); do
    ready && break
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.1
  done
  ready && break
  kill "$wm" 2>/dev/null
done
"$@"
status=$?
kill "$wm" 2>/dev/null
exit $status
