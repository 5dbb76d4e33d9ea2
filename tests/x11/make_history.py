"""Histories for the X11 tests, in the forms other programs and editors write.
  make_history.py <history.json> <count> <form>    clips 0..count-1, oldest first
  make_history.py <history.json> respell <form>     the file's clips again, in <form>
Clip i has the id UUID(i + 1) in upper case, the date 700000001 + i (each spelled
as the program spells it) and the text "clip number i of the loaded history".
Forms: compact (the program's own layout), newline (compact with a final newline,
as many editors save it), spaced (as json.dumps writes by default), indented
(json.dumps with indent=2), crlf (indented with CRLF line ends), sorted (compact,
members sorted by name). The file is made 0600; the tests' own checks import
write() to lay out a file again."""
import base64
import json
import os
import sys
import uuid


def clip(i):
    text = f"clip number {i} of the loaded history"
    return {"id": str(uuid.UUID(int=i + 1)).upper(), "date": 700000001 + i, "source": "Generator",
            "payloads": [{"representations": {"public.utf8-plain-text": base64.b64encode(text.encode()).decode()}}],
            "title": text, "kind": "Plain text", "searchableText": text, "metadata": "Plain text"}


def spelled(clips, form):
    if form == "compact":
        return json.dumps(clips, separators=(",", ":"))
    if form == "newline":
        return json.dumps(clips, separators=(",", ":")) + "\n"
    if form == "spaced":
        return json.dumps(clips)
    if form == "indented":
        return json.dumps(clips, indent=2)
    if form == "crlf":
        return json.dumps(clips, indent=2).replace("\n", "\r\n")
    if form == "sorted":
        return json.dumps(clips, separators=(",", ":"), sort_keys=True)
    sys.exit(f"unknown form {form}")


def write(path, clips, form):
    with open(path, "w") as out:
        out.write(spelled(clips, form))
    os.chmod(path, 0o600)


if __name__ == "__main__":
    path, what, form = sys.argv[1:4]
    write(path, json.load(open(path)) if what == "respell" else [clip(i) for i in range(int(what))], form)
