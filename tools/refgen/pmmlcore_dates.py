#!/usr/bin/env python3
"""Reference dates and date-times for the scoring core's date-time values.

Python standard library: datetime.date.toordinal / fromordinal, datetime.datetime fields and
date subtraction. Writes scoring/pmmlcore/tests/data/dates_python.txt:

  G <seed> <count> <block>          the generator of the random dates (splitmix64, see below)
  D <text> <seconds> <y> <m> <d> <days since 0> <1960> <1970> <1980>
                                    the first dates of that generator in full
  F <text> <valid> <seconds>        28 and 29 February of every century year 100 ... 9900
  B <block> <fnv1a64 hex>           checksum of the lines "y m d ds0 ds1960 ds1970 ds1980\\n"
                                    of the dates of one block of the generator
  T <text> <seconds> <y> <m> <d> <h> <mi> <s>
                                    random date-times from 0001 to 9999 (second generator)

Seconds count from 1970-01-01 00:00:00: (toordinal() - 719163) * 86400 plus the time of day.
Days since 0000-01-01 are toordinal() + 365 (year 0 is a leap year of the proleptic calendar).
The random dates are the toordinal() numbers 1 + (z mod 3652059) of the splitmix64 outputs z,
so that the test regenerates the same dates and checks 100,000 of them against the checksums.
"""
import datetime
import os
import sys

from refgen_random import splitmix64

MASK = (1 << 64) - 1
DATE_SEED = 20131105
DATE_COUNT = 100000
BLOCK = 1000
FULL_LINES = 300
DATETIME_SEED = 19700101
DATETIME_COUNT = 400
ORD_1970 = datetime.date(1970, 1, 1).toordinal()  # 719163
ORD_MAX = datetime.date(9999, 12, 31).toordinal()  # 3652059


def fnv1a64(data, h=0xCBF29CE484222325):
    for b in data:
        h = ((h ^ b) * 0x100000001B3) & MASK
    return h


def days_since(d):
    return (d.toordinal() + 365,
            (d - datetime.date(1960, 1, 1)).days,
            (d - datetime.date(1970, 1, 1)).days,
            (d - datetime.date(1980, 1, 1)).days)


def main(out):
    out.write("# written by tools/refgen/pmmlcore_dates.py (Python datetime)\n")
    out.write(f"G {DATE_SEED} {DATE_COUNT} {BLOCK}\n")
    state = DATE_SEED
    h = 0xCBF29CE484222325
    blocks = []
    for i in range(DATE_COUNT):
        state, z = splitmix64(state)
        d = datetime.date.fromordinal(1 + z % ORD_MAX)
        ds = days_since(d)
        if i < FULL_LINES:
            seconds = (d.toordinal() - ORD_1970) * 86400
            out.write(f"D {d.isoformat()} {seconds} {d.year} {d.month} {d.day} {ds[0]} {ds[1]} {ds[2]} {ds[3]}\n")
        h = fnv1a64(f"{d.year} {d.month} {d.day} {ds[0]} {ds[1]} {ds[2]} {ds[3]}\n".encode(), h)
        if (i + 1) % BLOCK == 0:
            blocks.append(h)
            h = 0xCBF29CE484222325
    for year in range(100, 10000, 100):
        for day in (28, 29):
            text = f"{year:04d}-02-{day:02d}"
            try:
                d = datetime.date(year, 2, day)
                out.write(f"F {text} 1 {(d.toordinal() - ORD_1970) * 86400}\n")
            except ValueError:
                out.write(f"F {text} 0 0\n")
    for i, value in enumerate(blocks):
        out.write(f"B {i} {value:016x}\n")
    state = DATETIME_SEED
    first = (1 - ORD_1970) * 86400
    span = ORD_MAX * 86400
    for _ in range(DATETIME_COUNT):
        state, z = splitmix64(state)
        seconds = first + z % span
        t = datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=seconds)
        out.write(f"T {t.isoformat()} {seconds} {t.year} {t.month} {t.day} {t.hour} {t.minute} {t.second}\n")


if __name__ == "__main__":
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    path = os.path.join(root, "scoring", "pmmlcore", "tests", "data", "dates_python.txt")
    if len(sys.argv) > 1 and sys.argv[1] == "-":
        main(sys.stdout)
    else:
        with open(path, "w") as f:
            main(f)
        print(path)
