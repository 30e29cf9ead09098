#!/usr/bin/python3
"""Reference encodings for the UTF conversion tests of foundation/xmlparse.

Produced with Debian's /usr/bin/python3 and its standard `codecs` module (the "utf-32-le",
"utf-8", "utf-16-le" and "utf-16-be" codecs, strict errors), so that the library's UTF-8,
UTF-16 and UTF-32 conversion routines can be compared with an independent encoder byte for byte.

Writes into foundation/xmlparse/tests/golden/:
  utf_random.u32le  10,000 code points (UTF-32, little-endian): the edge values first, then
                    random scalar values drawn evenly from the four UTF-8 length classes
                    (U+0001..U+007F, U+0080..U+07FF, U+0800..U+FFFF without surrogates,
                    U+10000..U+10FFFF, the last giving surrogate pairs in UTF-16)
  utf_random.u8     the same text in UTF-8
  utf_random.u16le  the same text in UTF-16, little-endian
  utf_random.u16be  the same text in UTF-16, big-endian
  utf8_malformed.txt  ill-formed UTF-8 inputs and their decoding with errors="replace"
                    (one U+FFFD per maximal ill-formed subpart), one case per line:
                    <input bytes in hex> <tab> <decoded code points in hex, space-separated>

Run:  /usr/bin/python3 tools/refgen/xmlparse_utf_golden.py
"""
import codecs
import os
import random

# Paths are relative to the repository root, found from this script's own location.
os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join("foundation", "xmlparse", "tests", "golden")
COUNT = 10000
EDGES = [0x0001, 0x007F, 0x0080, 0x07FF, 0x0800, 0x0FFF, 0x1000, 0xD7FF, 0xE000, 0xFDD0,
         0xFFFD, 0xFFFE, 0xFFFF, 0x10000, 0x10001, 0x1F600, 0xFFFFF, 0x100000, 0x10FFFE,
         0x10FFFF]


def random_scalar(rng):
    cls = rng.randrange(4)
    if cls == 0:
        return rng.randint(0x01, 0x7F)
    if cls == 1:
        return rng.randint(0x80, 0x7FF)
    if cls == 2:
        while True:
            v = rng.randint(0x800, 0xFFFF)
            if not 0xD800 <= v <= 0xDFFF:
                return v
    return rng.randint(0x10000, 0x10FFFF)


MALFORMED = [
    b"A\xC3",                  # truncated two-byte sequence at the end
    b"\xE2\x82A",              # truncated three-byte sequence before ASCII
    b"\xE2\x82\xE2\x82\xAC",   # truncated sequence, then a whole one
    b"\xC0\x80",               # overlong NUL
    b"\xC1\xBF",               # overlong
    b"\xE0\x80\x80",           # overlong three-byte form
    b"\xE0\x9F\xBF",           # overlong three-byte form
    b"\xF0\x80\x80\x80",       # overlong four-byte form
    b"\xF0\x8F\xBF\xBF",       # overlong four-byte form
    b"\xED\xA0\x80",           # encoded high surrogate
    b"\xED\xBF\xBF",           # encoded low surrogate
    b"\xED\xA0\x80\xED\xB0\x80",  # encoded surrogate pair
    b"\xF4\x90\x80\x80",       # above U+10FFFF
    b"\xF5\x80\x80\x80",       # lead byte above F4
    b"\xF8\x88\x80\x80\x80",   # five-byte form
    b"\xFC\x84\x80\x80\x80\x80",  # six-byte form
    b"\x80",                   # lone continuation byte
    b"\xBF\x80A",              # continuation bytes
    b"\xFE\xFF",               # bytes never used
    b"A\xF0\x9F\x98",          # truncated four-byte sequence
    b"\xF0\x9F\x98A\xF0\x9F\x98\x80",  # truncated, then a whole one
    b"\xC3\xA9\xFFZ",          # valid, invalid byte, ASCII
]


def main():
    rng = random.Random(20240612)
    points = list(EDGES)
    while len(points) < COUNT:
        points.append(random_scalar(rng))
    text = "".join(chr(p) for p in points)
    files = {
        "utf_random.u32le": codecs.encode(text, "utf-32-le"),
        "utf_random.u8": codecs.encode(text, "utf-8"),
        "utf_random.u16le": codecs.encode(text, "utf-16-le"),
        "utf_random.u16be": codecs.encode(text, "utf-16-be"),
    }
    os.makedirs(OUT, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    with open(os.path.join(OUT, "utf8_malformed.txt"), "w", encoding="ascii") as f:
        for raw in MALFORMED:
            decoded = codecs.decode(raw, "utf-8", errors="replace")
            f.write("%s\t%s\n" % (raw.hex(" ").upper(),
                                  " ".join("%04X" % ord(c) for c in decoded)))


if __name__ == "__main__":
    main()
