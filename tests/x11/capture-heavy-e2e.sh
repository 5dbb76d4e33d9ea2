#!/usr/bin/env bash
# Capture beside a heavy picture on a real X server: a PNG that declares
# 30000×30000 pixels (under 1 MB) is copied while the main window shows the
# history, so its thumbnail is decoded; every text copied in the 6 s after it,
# one every 0.5 s, reaches the history, in order.
#   capture-heavy-e2e.sh <tezmorin>      (run under tests/with-xvfb.sh)
set -u
binary=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scratch-env.sh"
count=12

python3 - "$scratch/huge.png" <<'PY'
import struct, sys, zlib
side = 30000
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
# Every byte is zero (filter byte and three bytes a pixel): one flushed block of
# 1000 rows repeated, closed by an empty final block and the checksum of zeros.
packer = zlib.compressobj(9, zlib.DEFLATED, -15)
block = packer.compress(b"\x00" * ((3 * side + 1) * 1000)) + packer.flush(zlib.Z_FULL_FLUSH)
length = (3 * side + 1) * side
idat = b"\x78\xda" + block * (side // 1000) + b"\x03\x00" + struct.pack(">I", ((length % 65521) << 16) | 1)
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0))
                              + chunk(b"IDAT", idat) + chunk(b"IEND", b""))
PY

start_openbox
start_app
wait_for "the main window did not open" main_shown
printf 'warm-up' | xclip -selection clipboard -i
wait_for "the first copy was not recorded" test "$(records)" -ge 1

xclip -selection clipboard -t image/png -i "$scratch/huge.png"
wait_for "the picture was not recorded" test "$(records)" -ge 2
for i in $(seq 1 $count); do
  printf 'after the picture %02d' "$i" | xclip -selection clipboard -i
  sleep 0.5
done

texts() {
  python3 - "$history" <<'PY' 2>/dev/null
import json, sys
for clip in json.load(open(sys.argv[1])):
    if clip["searchableText"].startswith("after the picture "):
        print(clip["searchableText"])
PY
}
expected=$(for i in $(seq 1 $count); do printf 'after the picture %02d\n' "$i"; done)
kept() { [ "$(texts)" = "$expected" ]; }
for _ in $(seq 150); do kept && break; sleep 0.1; done
kept || { diff <(echo "$expected") <(texts); fail "copies made after the picture were lost"; }
kill -0 "$app" || fail "the application ended"
stop_app
echo "PASS: every copy in the 6 s after a 30000×30000 picture was kept, in order"
