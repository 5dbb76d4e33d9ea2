"""Writes a history of plain-text clips "clip 0", "clip 1"… in the program's compact form,
owner-only: make-history.py <path> <count>."""
import base64
import json
import os
import sys
import uuid

path, count = sys.argv[1], int(sys.argv[2])
clips = []
for i in range(count):
    text = f"clip {i}"
    clips.append({"id": str(uuid.UUID(int=i + 1)).upper(), "date": 7e8 + i, "source": "Generator",
                  "payloads": [{"representations": {"public.utf8-plain-text": base64.b64encode(text.encode()).decode()}}],
                  "title": text, "kind": "Plain text", "searchableText": text, "metadata": "Plain text"})
with open(path, "w") as file:
    file.write(json.dumps(clips, separators=(",", ":")))
os.chmod(path, 0o600)
