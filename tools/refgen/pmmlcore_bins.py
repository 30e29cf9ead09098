#!/usr/bin/env python3
"""Reference bins for the scoring core's binning encoder.

R (through Rscript): findInterval(x, cuts, left.open = TRUE), the number of cutpoints strictly
below x. Writes scoring/pmmlcore/tests/data/bins_r.txt for three cutpoint sets (0, 1 and 17
cutpoints) and 10,000 values:

  C <set> <bits>...                 the cutpoints of a set, ascending
  G <seed> <count>                  the generator of the drawn values (splitmix64, see below)
  E <bits> <bin0> <bin1> <bin17>    the explicit values: every cutpoint of both non-empty sets
                                    with its two neighbours (math.nextafter), signed zeros, the
                                    smallest subnormals, the largest finite doubles (the most
                                    negative is the system-missing number) and both infinities
  R <set> <first> <bins>            the bins of drawn values first, first + 1, ..., one
                                    character each (0-9 then a-z for 10-35)

<bits> is the IEEE 754 bit pattern of a double in 16 hexadecimal digits. The drawn values are
((z >> 11) * 2**-53) * 60 - 30 for the splitmix64 outputs z, computed in doubles, so that the
test regenerates them bit for bit. The values go to R as raw little-endian doubles (writeBin /
readBin), so R bins exactly the numbers the test bins.
"""
import math
import os
import struct
import subprocess
import sys
import tempfile

from refgen_random import splitmix64

SEED = 20260117
TOTAL = 10000
PER_LINE = 100
DIGITS = "0123456789abcdefghijklmnopqrstuvwxyz"

CUT_SETS = [
    [],
    [2.5],
    [-21.5, -13.25, -8.0, -5.5, -3.1, -1.0, -0.3, 0.0, 0.2, 1.0 / 3.0, 1.0, 2.5, 4.75, 7.0,
     11.1, 16.0, 24.9],
]


def bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def explicit_values():
    values = []
    for cuts in CUT_SETS:
        for c in cuts:
            values += [math.nextafter(c, -math.inf), c, math.nextafter(c, math.inf)]
    tiny = math.nextafter(0.0, 1.0)
    big = sys.float_info.max
    values += [-0.0, tiny, -tiny, big, -big, math.inf, -math.inf]
    return values


def drawn_values(count):
    state = SEED
    out = []
    for _ in range(count):
        state, z = splitmix64(state)
        out.append(float(z >> 11) * 2.0 ** -53 * 60.0 - 30.0)
    return out


def r_bins(values, cuts):
    with tempfile.TemporaryDirectory() as folder:
        xs = os.path.join(folder, "x.bin")
        cs = os.path.join(folder, "c.bin")
        with open(xs, "wb") as f:
            f.write(struct.pack("<%dd" % len(values), *values))
        with open(cs, "wb") as f:
            f.write(struct.pack("<%dd" % len(cuts), *cuts))
        script = (
            "x <- readBin('%s', 'double', n = %d, size = 8, endian = 'little');"
            "cuts <- readBin('%s', 'double', n = %d, size = 8, endian = 'little');"
            "cat(findInterval(x, cuts, left.open = TRUE), sep = '\\n')"
            % (xs, len(values), cs, len(cuts)))
        text = subprocess.run(["Rscript", "-e", script], check=True, capture_output=True,
                              text=True).stdout
    bins = [int(t) for t in text.split()]
    assert len(bins) == len(values)
    return bins


def main():
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    explicit = explicit_values()
    drawn = drawn_values(TOTAL - len(explicit))
    values = explicit + drawn
    per_set = [r_bins(values, cuts) for cuts in CUT_SETS]
    lines = ["# Bins of the binning encoder: R findInterval(x, cuts, left.open = TRUE).",
             "# Written by tools/refgen/pmmlcore_bins.py; see its header for the layout."]
    for index, cuts in enumerate(CUT_SETS):
        lines.append(" ".join(["C", str(index)] + ["%016x" % bits(c) for c in cuts]))
    lines.append("G %d %d" % (SEED, len(drawn)))
    for i, x in enumerate(explicit):
        lines.append("E %016x %s" % (bits(x), " ".join(str(b[i]) for b in per_set)))
    for index, bins in enumerate(per_set):
        tail = bins[len(explicit):]
        for first in range(0, len(tail), PER_LINE):
            chunk = "".join(DIGITS[b] for b in tail[first:first + PER_LINE])
            lines.append("R %d %d %s" % (index, first, chunk))
    path = os.path.join(root, "scoring", "pmmlcore", "tests", "data", "bins_r.txt")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    print(path)


if __name__ == "__main__":
    main()
