#!/usr/bin/python3
"""Reference statistics for the generalized linear model library's data statistics.

Prints builders/genlinfit/tests/data/datastats_golden.txt (the driver redirects the output).

The data are 10,000 rows drawn from a 64-bit linear congruential generator that the C++ test
reproduces draw for draw (multiplier 6364136223846793005, increment 1442695040888963407,
modulo 2^64; a draw is the state's top 31 bits after the step). Every value is an integer
divided by a power of ten or of two, so both sides form the same doubles. Per row, in this
order, two draws (r, k) per field:
  freq    missing when r % 100 < 3, else (1 + k % 40) / 8
  scale   missing when r % 100 < 4, else (1 + k % 64) / 16
  dep     missing when r % 100 < 2, else (k % 100000) / 1000 + 5
  covA    missing when r % 100 < 2, else (k % 1000000) / 1000 + 10
  covB    never missing (r unused),      (k % 5000) / 100 - 20
  offset  missing when r % 100 < 1, else (k % 2000) / 1000
A row whose frequency weight is missing is left out of every statistic.

Reference functions (python3-statsmodels, python3-numpy):
  mean, std  statsmodels.stats.weightstats.DescrStatsW(values, weights, ddof=1).mean / .std
  sumw       DescrStatsW.sum_weights;  n  the number of values;  min, max  numpy.min / numpy.max
Statistics: covA, covB, offset and scale (the scale weight's own values) and dep weighted by the
frequency weight over the rows where the value is present; depW2 the dependent weighted by
frequency x scale weight over the rows where both weights and the dependent are present;
depSS the sum of frequency x scale weight x dependent over those rows (numpy.sum).

Lines: "rows N"; "row<i> v0 ... v5" for the first three rows (fields in the order above, "miss"
for missing) so that the test can check its generator; then "<stat> sumw n min max mean std";
then "depSS value". Numbers are written with repr (17 significant digits at most).

Run: /usr/bin/python3 tools/refgen/genlinfit_datastats.py > builders/genlinfit/tests/data/datastats_golden.txt
"""
import numpy as np
from statsmodels.stats.weightstats import DescrStatsW

ROWS = 10000
MASK = (1 << 64) - 1


class Lcg:
    def __init__(self, seed):
        self.state = seed & MASK

    def next(self):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) & MASK
        return self.state >> 33


def make_rows():
    g = Lcg(20261216)
    rows = []
    for _ in range(ROWS):
        r, k = g.next(), g.next()
        freq = None if r % 100 < 3 else (1 + k % 40) / 8
        r, k = g.next(), g.next()
        scale = None if r % 100 < 4 else (1 + k % 64) / 16
        r, k = g.next(), g.next()
        dep = None if r % 100 < 2 else (k % 100000) / 1000 + 5
        r, k = g.next(), g.next()
        cov_a = None if r % 100 < 2 else (k % 1000000) / 1000 + 10
        r, k = g.next(), g.next()
        cov_b = (k % 5000) / 100 - 20
        r, k = g.next(), g.next()
        offset = None if r % 100 < 1 else (k % 2000) / 1000
        rows.append((freq, scale, dep, cov_a, cov_b, offset))
    return rows


def fmt(v):
    return "miss" if v is None else repr(float(v))


def stat_line(name, values, weights):
    values = np.asarray(values, dtype=float)
    weights = np.asarray(weights, dtype=float)
    d = DescrStatsW(values, weights=weights, ddof=1)
    return "%s %s %d %s %s %s %s" % (name, fmt(d.sum_weights), len(values), fmt(np.min(values)),
                                     fmt(np.max(values)), fmt(d.mean), fmt(d.std))


def main():
    rows = make_rows()
    print("rows %d" % ROWS)
    for i in range(3):
        print("row%d %s" % (i, " ".join(fmt(v) for v in rows[i])))
    kept = [r for r in rows if r[0] is not None]

    def by_freq(field):
        vals = [r[field] for r in kept if r[field] is not None]
        wts = [r[0] for r in kept if r[field] is not None]
        return vals, wts

    for name, field in (("covA", 3), ("covB", 4), ("offset", 5), ("scale", 1), ("dep", 2)):
        print(stat_line(name, *by_freq(field)))
    both = [r for r in kept if r[1] is not None and r[2] is not None]
    print(stat_line("depW2", [r[2] for r in both], [r[0] * r[1] for r in both]))
    print("depSS %s" % fmt(np.sum([r[0] * r[1] * r[2] for r in both])))


if __name__ == "__main__":
    main()
