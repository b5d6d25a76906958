# Writes ID3v2 tags with mutagen for the oracle tests: argv[1] the file, argv[2] the version
# (3 or 4), argv[3] the text encoding of the frames (0-3).
import sys

from mutagen.id3 import (APIC, COMM, ID3, PRIV, POPM, TALB, TCON, TIT2, TPE1, TRCK, TXXX, TYER, TDRC, USLT,
                         WXXX, TBPM, TKEY)

path, version, enc = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
tags = ID3()
tags.add(TIT2(encoding=enc, text=["Caf\u00e9 \u00bd" if enc == 0 else "T\u00eftle \u97f3\u697d \U0001f3b5"]))
tags.add(TPE1(encoding=enc, text=["First", "Second"]))
tags.add(TALB(encoding=enc, text=["Album"]))
tags.add(TCON(encoding=enc, text=["Synthpop"]))
tags.add(TRCK(encoding=enc, text=["3/12"]))
tags.add(TBPM(encoding=enc, text=["128"]))
tags.add(TKEY(encoding=enc, text=["Am"]))
if version == 3:
    tags.add(TYER(encoding=enc, text=["2021"]))
else:
    tags.add(TDRC(encoding=enc, text=["2021-05-04"]))
tags.add(TXXX(encoding=enc, desc="BARCODE", text=["0123456789012"]))
tags.add(TXXX(encoding=enc, desc="Mood", text=["Calm"]))
tags.add(COMM(encoding=enc, lang="eng", desc="", text=["A comment\nwith two lines"]))
tags.add(COMM(encoding=enc, lang="deu", desc="Notiz", text=["Zweiter"]))
tags.add(USLT(encoding=enc, lang="eng", desc="", text="La la la"))
tags.add(APIC(encoding=enc, mime="image/png", type=3, desc="Front", data=b"\x89PNG\r\n\x1a\n" + b"x" * 3000))
tags.add(APIC(encoding=enc, mime="image/jpeg", type=4, desc="Back", data=b"\xff\xd8\xff" + b"y" * 100))
tags.add(WXXX(encoding=enc, desc="Home", url="https://example.org/a"))
tags.add(POPM(email="me@example.org", rating=196, count=3))
tags.add(PRIV(owner="com.example", data=b"\x00\x01\x02"))
tags.save(path, v2_version=version, padding=lambda info: 512)
