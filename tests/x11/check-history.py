"""Checks the history file that capture-e2e.sh made: check-history.py <history.json> first|merged."""
import base64
import json
import os
import re
import stat
import sys

path, phase = sys.argv[1], sys.argv[2]
failures = []
def expect(condition, text):
    if not condition:
        failures.append(text)

raw = open(path, "rb").read()
clips = json.loads(raw)
expect(stat.S_IMODE(os.stat(path).st_mode) == 0o600, "history file is not 0600")
expect(stat.S_IMODE(os.stat(os.path.dirname(path)).st_mode) == 0o700, "history folder is not 0700")
expect(b"\n" not in raw, "history JSON is not compact")

members = ["id", "date", "source", "payloads", "title", "kind", "searchableText", "metadata"]
for clip in clips:
    expect(list(clip.keys()) == members, f"members out of order: {list(clip.keys())}")
    expect(re.fullmatch(r"[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}", clip["id"]) is not None,
           f"id not an upper-case UUID: {clip['id']}")
    expect(isinstance(clip["date"], (int, float)) and 8e8 < clip["date"] < 2e9, f"date not seconds since 2001: {clip['date']}")
    for payload in clip["payloads"]:
        expect(list(payload.keys()) == ["representations"], "payload record has other members")
        for data in payload["representations"].values():
            base64.b64decode(data, validate=True)

expect(len({c["id"] for c in clips}) == len(clips), "duplicate ids")
text, html, image, rtf = clips[0], clips[1], clips[2], clips[3]

expect(text["kind"] == "Plain text", f"text kind {text['kind']}")
expect(text["title"] == "Hello from xclip second line", f"text title {text['title']!r}")
expect(text["searchableText"] == "Hello from xclip\nsecond line", "text search text")
expect(text["metadata"] == "Plain text", f"text metadata {text['metadata']!r}")
plain = base64.b64decode(text["payloads"][0]["representations"].get("public.utf8-plain-text", ""))
expect(plain == b"Hello from xclip\nsecond line", "text bytes")

expect(html["kind"] == "Rich text", f"html kind {html['kind']}")
expect(html["title"] == "Some bold words", f"html title {html['title']!r}")
expect(rtf["kind"] == "Rich text", f"rtf kind {rtf['kind']}")
expect(rtf["title"] == "Hello RTF world", f"rtf title {rtf['title']!r}")
expect("public.rtf" in rtf["payloads"][0]["representations"], "rtf has no public.rtf")
expect(base64.b64decode(html["payloads"][0]["representations"].get("public.html", "")) == b"<p>Some <b>bold</b> words</p>",
       "html bytes")

expect(image["kind"] == "Image" and image["title"] == "Image", f"image kind/title {image['kind']}/{image['title']}")
expect(image["metadata"] == "PNG image \u00b7 7 \u00d7 5", f"image metadata {image['metadata']!r}")
expect("public.png" in image["payloads"][0]["representations"], "image has no public.png")

# Copied with xclip while our window is open: named after it, never after us.
# A forking xclip's first process exits at once; its child, which holds the
# connection, names the change. The foreground xclip names itself.
for clip in clips:
    expect(clip["source"] == "xclip", f"source {clip['source']!r}, expected 'xclip'")

if phase == "first":
    expect(len(clips) == 4, f"{len(clips)} records, expected 4")
else:
    expect(len(clips) == 5, f"{len(clips)} records after restart, expected 5")
    expect(clips[4]["searchableText"] == "After restart", "the new clip is not last")

if failures:
    print("FAIL: " + "; ".join(failures))
    sys.exit(1)
