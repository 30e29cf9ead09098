#!/usr/bin/env python3
"""Reference values of the scoring core's built-in Apply functions.

R (through Rscript): stats::pnorm, qnorm, dnorm for "cdf.normal", "cdfnorm", "idf.normal" and
"pdf.normal". Python standard library: statistics.stdev, variance, median, fmean for "sd",
"variance", "median", "mean"; math.fmod for "mod" on integer-valued arguments; datetime
(datetime subtraction and the year ... second fields) for the date and time functions.
Writes scoring/pmmlcore/tests/data/functions_reference.txt, one case a line:

  <function> <argument count> <arguments> <expected>

Numbers are written with 17 significant digits (R) or repr (Python), so they read back to the
same double. The date functions take stored seconds since 1970-01-01 00:00:00 for both
arguments (the second only for the differences); their expected values come from datetime.
"""
import datetime
import math
import os
import random
import statistics
import subprocess
import sys

SEED = 20131105


def r_values(expression):
    """Evaluates an R expression that yields a numeric vector; returns the numbers as texts."""
    code = f'x <- {expression}; cat(sprintf("%.17g", x), sep = "\\n")'
    out = subprocess.run(["Rscript", "--vanilla", "-e", code], check=True, capture_output=True, text=True).stdout
    return out.split()


def r_vector(values):
    return "c(" + ", ".join(repr(float(v)) for v in values) + ")"


def normal_cases(rng):
    xs = [-38.0, -20.0, -8.5, -3.0, -1.0, -0.25, 0.0, 0.1, 0.5, 1.0, 1.96, 3.0, 6.0, 9.0]
    cdf = []
    for x in xs:
        cdf.append((x, 0.0, 1.0))
    for _ in range(30):
        mean = rng.uniform(-50, 50)
        sd = math.exp(rng.uniform(-3, 4))
        cdf.append((mean + sd * rng.uniform(-9, 9), mean, sd))
    ps = [1e-300, 1e-20, 1e-10, 1e-4, 0.01, 0.025, 0.3, 0.5, 0.6, 0.975, 0.99, 1 - 1e-10]
    idf = [(p, 0.0, 1.0) for p in ps]
    for _ in range(30):
        idf.append((rng.uniform(0.0005, 0.9995), rng.uniform(-50, 50), math.exp(rng.uniform(-3, 4))))
    pdf = [(x, 0.0, 1.0) for x in xs if abs(x) <= 37]
    for _ in range(30):
        mean = rng.uniform(-50, 50)
        sd = math.exp(rng.uniform(-3, 4))
        pdf.append((mean + sd * rng.uniform(-30, 30), mean, sd))
    return cdf, idf, pdf


def write_triples(out, name, cases, r_function):
    x = r_vector(c[0] for c in cases)
    m = r_vector(c[1] for c in cases)
    s = r_vector(c[2] for c in cases)
    values = r_values(f"{r_function}({x}, {m}, {s})")
    for case, value in zip(cases, values):
        out.write(f"{name} 3 {case[0]!r} {case[1]!r} {case[2]!r} {value}\n")


def main(out):
    rng = random.Random(SEED)
    out.write("# written by tools/refgen/pmmlcore_functions.py (R pnorm/qnorm/dnorm; Python statistics, "
              "math.fmod, datetime)\n")

    cdf, idf, pdf = normal_cases(rng)
    write_triples(out, "cdf.normal", cdf, "pnorm")
    write_triples(out, "idf.normal", idf, "qnorm")
    write_triples(out, "pdf.normal", pdf, "dnorm")
    std_x = [c[0] for c in cdf[:14]] + [rng.uniform(-7, 7) for _ in range(10)]
    for x, value in zip(std_x, r_values(f"pnorm({r_vector(std_x)})")):
        out.write(f"cdfnorm 1 {x!r} {value}\n")

    lists = [
        [2, 4, 4, 4, 5, 5, 7, 9],
        [1, 3, 5],
        [3, 1, 2],
        [1, 2, 3, 4],
        [1e9 + 1, 1e9 + 2, 1e9 + 4],
        [1e-200, 3e-200, 7e-200],
        [-5.5, 2.25, 1e3, -1e3, 0.125],
        [42.0, 42.0, 42.0],
    ]
    for _ in range(12):
        n = rng.randint(2, 25)
        lists.append([rng.uniform(-1e4, 1e4) for _ in range(n)])
    for values in lists:
        args = " ".join(repr(float(v)) for v in values)
        n = len(values)
        out.write(f"sd {n} {args} {float(statistics.stdev(values))!r}\n")
        out.write(f"variance {n} {args} {float(statistics.variance(values))!r}\n")
        out.write(f"median {n} {args} {float(statistics.median(values))!r}\n")
        out.write(f"mean {n} {args} {float(statistics.fmean(values))!r}\n")

    mods = [(7, 3), (-7, 3), (7, -3), (-7, -3), (0, 5), (6, 3), (1, 7), (2147483646, 1), (-2147483647, 1),
            (1e15, 1e9 + 7)]
    for _ in range(40):
        mods.append((rng.randint(-10**9, 10**9), rng.choice([-1, 1]) * rng.randint(1, 10**5)))
    for a, b in mods:
        out.write(f"mod 2 {float(a)!r} {float(b)!r} {math.fmod(a, b)!r}\n")

    epoch = datetime.datetime(1970, 1, 1)
    first = datetime.datetime(1, 1, 1)
    span = int((datetime.datetime(9999, 12, 31, 23, 59, 59) - first).total_seconds())
    moments = [datetime.datetime(1970, 1, 1), datetime.datetime(1969, 12, 31, 23, 59, 59),
               datetime.datetime(2000, 2, 29, 12, 30, 15), datetime.datetime(1900, 3, 1, 0, 0, 1),
               datetime.datetime(1, 1, 1), datetime.datetime(9999, 12, 31, 23, 59, 59)]
    for _ in range(40):
        moments.append(first + datetime.timedelta(seconds=rng.randrange(span)))

    def seconds(t):
        return int((t - epoch).total_seconds())

    for t in moments:
        s = seconds(t)
        for name, value in (("year-from-date", t.year), ("month-from-date", t.month), ("day-from-date", t.day),
                            ("hour-from-time", t.hour), ("minute-from-time", t.minute),
                            ("second-from-time", t.second)):
            out.write(f"{name} 1 {s} {value}\n")
    for a, b in zip(moments, reversed(moments)):
        delta = a - b
        days = delta.days + delta.seconds / 86400  # datetime's own day count of the difference
        total = delta.total_seconds()
        sa, sb = seconds(a), seconds(b)
        out.write(f"date_years_difference 2 {sa} {sb} {days / 365.25!r}\n")
        out.write(f"date_months_difference 2 {sa} {sb} {days / 30.4375!r}\n")
        out.write(f"date_days_difference 2 {sa} {sb} {days!r}\n")
        out.write(f"time_hours_difference 2 {sa} {sb} {total / 3600!r}\n")
        out.write(f"time_minutes_difference 2 {sa} {sb} {total / 60!r}\n")
        out.write(f"time_seconds_difference 2 {sa} {sb} {total!r}\n")


if __name__ == "__main__":
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    path = os.path.join(root, "scoring", "pmmlcore", "tests", "data", "functions_reference.txt")
    if len(sys.argv) > 1 and sys.argv[1] == "-":
        main(sys.stdout)
    else:
        with open(path, "w") as f:
            main(f)
