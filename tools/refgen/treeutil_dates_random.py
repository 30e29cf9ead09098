#!/usr/bin/env python3
"""Reference dates and uniform numbers of the tree utilities.

Dates: seconds since 14 October 1582 00:00 converted with the Python standard library
(datetime(1582, 10, 14) + timedelta(seconds=v)); the time of day from math.fmod as the
utilities define it (seconds = fmod(v, 60), minutes and hours from fmod(v, 86400)).
Uniforms: a transcription of L'Ecuyer's combined linear congruential generator (1988) with
first state 314159 and second state the seed, 1,000 numbers for each seed.

Output lines:
  date <value> <text> <day> <month> <year> <days> <hours> <minutes> <seconds>
  uniform <seed> <index> <value>
Numbers with 17 significant digits (round trip exact).
"""
import math
import random
from datetime import datetime, timedelta

MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"]
START = datetime(1582, 10, 14)


def dates():
    fixed = [0.0, 86400 + 3600 + 60 + 1.5, 78 * 86400.0, 79 * 86400.0, 86399.75, 86400.0,
             59.5, 3599.25]
    for y, m, d in [(1600, 2, 29), (1700, 3, 1), (1900, 2, 28), (1900, 3, 1), (2000, 2, 29),
                    (2024, 12, 31), (9999, 12, 31)]:
        fixed.append((datetime(y, m, d) - START).total_seconds() + 12 * 3600 + 34 * 60 + 56.5)
    rng = random.Random(20261217)
    limit = (datetime(9999, 12, 31) - START).total_seconds()
    while len(fixed) < 50:
        fixed.append(rng.randrange(int(limit)) + rng.randrange(4) * 0.25)
    for v in fixed:
        dt = START + timedelta(seconds=v)
        text = "%02d-%s-%d %02d:%02d:%02d" % (dt.day, MONTHS[dt.month - 1], dt.year, dt.hour,
                                              dt.minute, dt.second)
        days = int(v // 86400)
        t = math.fmod(v, 86400.0)
        minutes_total = int(t / 60.0)
        print("date %.17g %s %d %d %d %d %d %d %.17g" % (
            v, text, dt.day, dt.month, dt.year, days, minutes_total // 60, minutes_total % 60,
            math.fmod(v, 60.0)))


def uniforms(seed, n):
    s1, s2 = 314159, seed
    out = []
    for _ in range(n):
        s1 = 40014 * (s1 % 53668) - 12211 * (s1 // 53668)
        if s1 < 0:
            s1 += 2147483563
        s2 = 40692 * (s2 % 52774) - 3791 * (s2 // 52774)
        if s2 < 0:
            s2 += 2147483399
        z = s1 - s2
        if z < 1:
            z += 2147483562
        out.append(z / 2147483563)
    return out


def main():
    dates()
    for seed in (1, 12345, 2147483398):
        for i, u in enumerate(uniforms(seed, 1000)):
            print("uniform %d %d %.17g" % (seed, i, u))


if __name__ == "__main__":
    main()
