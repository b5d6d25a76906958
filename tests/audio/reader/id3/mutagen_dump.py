# Prints the ID3v2 frames of a file as mutagen reads them, as JSON, for the oracle tests.
import json
import sys

from mutagen.id3 import ID3


def frame_id(frame):
    # v2.2 frames are subclasses of their v2.3 counterparts; report the four-character id.
    name = type(frame).__name__
    if len(name) == 3:
        for base in type(frame).__mro__[1:]:
            if len(base.__name__) == 4:
                return base.__name__
    return frame.FrameID


if len(sys.argv) > 2 and sys.argv[2] == "v1":
    from mutagen.id3._id3v1 import ParseID3v1

    with open(sys.argv[1], "rb") as f:
        f.seek(-128, 2)
        parsed = ParseID3v1(f.read(128))
    print(json.dumps({k: v.genres if k == "TCON" else [str(t) for t in v.text] for k, v in (parsed or {}).items()}))
    sys.exit(0)

tags = ID3(sys.argv[1], translate=False)
frames = []
for frame in tags.values():
    entry = {"id": frame_id(frame)}
    if hasattr(frame, "text"):
        text = frame.text
        entry["texts"] = [text] if isinstance(text, str) else [str(t) for t in text]
    if frame.FrameID in ("TCON", "TCO"):
        entry["genres"] = frame.genres
    for attr in ("desc", "lang", "mime", "email", "rating", "owner", "url"):
        if hasattr(frame, attr):
            value = getattr(frame, attr)
            entry[attr] = value if isinstance(value, (int, str)) else str(value)
    if hasattr(frame, "type") and frame.FrameID in ("APIC", "PIC"):
        entry["type"] = int(frame.type)
    if hasattr(frame, "data"):
        entry["size"] = len(frame.data)
    frames.append(entry)
print(json.dumps({"major": tags.version[1], "size": tags.size, "frames": frames}))
