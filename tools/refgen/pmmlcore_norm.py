#!/usr/bin/env python3
"""Reference values of piecewise linear normalisations (PMML NormContinuous) for the scoring core.

numpy: numpy.interp (linear interpolation between the points, the end points' values outside
them, i.e. the "asExtremeValues" treatment); python3-scipy: scipy.interpolate.interp1d(kind=
"linear", fill_value="extrapolate") (the end segments extended outside the points, i.e. "asIs").
Writes scoring/pmmlcore/tests/data/norm_continuous_scipy.txt:

  T <table> <orig> <norm> <orig> <norm> ...   the points of one table, increasing origs
  X <table> <x> <asIs> <asExtremeValues>      one input and its two normalised values

Inputs are the points themselves, the midpoints of the segments, values outside the points on
both sides and pseudo-random values (a fixed seed) over a range that covers the points and more.
Numbers are written with 17 significant digits.
"""
import os
import sys

import numpy
from scipy.interpolate import interp1d

TABLES = [
    # The usual age normalisation of the PMML examples.
    [(45.0, 0.0), (82.0, 0.5), (105.0, 1.0)],
    # Irregular spacing, a falling segment and negative values.
    [(-3.5, 2.0), (0.25, -1.0), (1.0, -0.75), (7.0, 4.5), (100.0, 10.0)],
    # Two points only.
    [(0.001, 0.0), (0.002, 1.0)],
]
SEED = 20240607
RANDOM_PER_TABLE = 20


def g(x):
    return repr(float(x)) if x == x else "nan"


def main(out):
    out.write("# written by tools/refgen/pmmlcore_norm.py (numpy.interp, scipy.interpolate.interp1d)\n")
    rng = numpy.random.default_rng(SEED)
    for t, points in enumerate(TABLES):
        origs = numpy.array([p[0] for p in points])
        norms = numpy.array([p[1] for p in points])
        out.write("T %d %s\n" % (t, " ".join("%s %s" % (g(o), g(n)) for o, n in points)))
        lo, hi = origs[0], origs[-1]
        width = hi - lo
        xs = list(origs) + list((origs[:-1] + origs[1:]) / 2)
        xs += [lo - width * 0.5, lo - width * 0.01, hi + width * 0.01, hi + width * 2]
        xs += list(rng.uniform(lo - width * 0.3, hi + width * 0.3, RANDOM_PER_TABLE))
        extend = interp1d(origs, norms, kind="linear", fill_value="extrapolate")
        for x in xs:
            out.write("X %d %s %s %s\n" % (t, g(x), g(extend(x)), g(numpy.interp(x, origs, norms))))


if __name__ == "__main__":
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    path = os.path.join(root, "scoring", "pmmlcore", "tests", "data", "norm_continuous_scipy.txt")
    with open(path, "w") as out:
        main(out)
    sys.stdout.write(path + "\n")
