#!/usr/bin/env bash
# Picture bombs in the viewer: another program copies a small picture, an HTML
# text with four lossless WebP pictures of 32 bytes that each decode to
# 16383 × 16383 pixels (1 GB), and one such picture alone. Each is opened in
# the viewer in turn; the small picture, opened last, is loaded only after the
# others (one load at a time), and by then the program has stayed under 1.5 GB.
#   viewer-picture-bombs.sh <tezmorin>      (run under tests/with-xvfb.sh)
set -u
binary=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scratch-env.sh"

has_records() { [ "$(records)" = "$1" ]; }
titled() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
viewer_shown() { [ -n "$(titled 'Quick Look')$(titled Image)" ]; }
viewer_gone() { ! viewer_shown; }
image_shown() { [ -n "$(titled Image)" ]; }
main_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ]; }
peak_mb() { echo $(( $(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$app/status") / 1024 )); }
open_next() {
  xdotool windowactivate --sync "$main"
  wait_for "the main window did not become active" main_active
  xdotool key --window "$main" Down
  xdotool key space
  wait_for "Space did not open the viewer on $1" viewer_shown
}
close_viewer() { xdotool key Escape; wait_for "Escape did not close the viewer" viewer_gone; }

start_openbox
python3 "$here/make-png.py" "$scratch/small.png" 64 48
# A lossless WebP whose five Huffman codes have one symbol each: no pixel costs a bit.
python3 - "$scratch/bomb.webp" "$scratch/bombs.html" <<'PY'
import base64, struct, sys
bits = []
def put(value, count):
    bits.extend((value >> i) & 1 for i in range(count))
put(16382, 14); put(16382, 14); put(0, 4); put(0, 3)
for symbol in (30, 200, 60, 255):
    put(1 | 1 << 2 | symbol << 3, 11)
put(1, 4)
stream = bytearray([0x2f]) + bytes(sum(b << j for j, b in enumerate(bits[i:i + 8])) for i in range(0, len(bits), 8))
stream += b"\0" * (len(stream) % 2)
chunk = b"VP8L" + struct.pack("<I", len(stream)) + stream
webp = b"RIFF" + struct.pack("<I", 4 + len(chunk)) + b"WEBP" + chunk
open(sys.argv[1], "wb").write(webp)
picture = '<img src="data:image/webp;base64,%s">' % base64.b64encode(webp).decode()
open(sys.argv[2], "w").write("<p>four %s bombs</p>" % (picture * 4))
PY

start_app
wait_for "the main window did not open" main_shown
xclip -selection clipboard -t image/png -i "$scratch/small.png"
wait_for "the small picture was not recorded" has_records 1
xclip -selection clipboard -t text/html -i "$scratch/bombs.html"
wait_for "the HTML with four bombs was not recorded" has_records 2
xclip -selection clipboard -t image/webp -i "$scratch/bomb.webp"
wait_for "the bomb was not recorded" has_records 3

open_next "the bomb"
close_viewer
open_next "the HTML with four bombs"
close_viewer
open_next "the small picture"
wait_for "the small picture was not shown after the bombs" image_shown
peak=$(peak_mb)
echo "peak memory: $peak MB"
[ "$peak" -lt 1500 ] || fail "the viewer took $peak MB for the bombs"
echo "PASS: picture bombs in the viewer"
