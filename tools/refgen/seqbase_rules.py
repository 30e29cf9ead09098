#!/usr/bin/python3
"""Sequence rules of the generated customers, enumerated over a grid of bounds.

Reads rules/seqbase/tests/data/seqbase_sequence_counts.txt (written by seqbase_customers.py),
keeps the sequences counted by at least 6 of the 300 customers (support 0.02), and for each case
of the grid writes to rules/seqbase/tests/data/seqbase_rules.txt
  case <lowS> <highS> <lowC> <highC> <lowCause> <highCause> <key> <maximal 0|1>
  rule <antecedent>=><consequent> <support> <confidence> <cause>      (sets joined by "|", items by ",")
  end
A stored sequence of two or more sets whose count lies within the support bounds (as whole
counts: the smallest not below lowS N and the largest not above highS N, each tolerating 100
units of 2^-52) gives the rule of all its sets but the last => the last set, when both parts are
stored and its confidence and cause lie within their bounds; with "maximal" only sequences that
no stored sequence one item larger extends. The first 40 rules are listed by the key value (A cause,
C confidence, S support), largest first; rules of equal key value by their text; "total" gives the number of all of them.
"""
import itertools
import math
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
DATA = os.path.join(ROOT, "rules", "seqbase", "tests", "data")
MIN_COUNT = 6
N = 300
EPS = 2.0 ** -52


def almost_equal(a, b, k=100.0):
    if a == 0 and b == 0:
        return True
    if a == 0 or b == 0 or (a < 0) != (b < 0):
        return False
    return abs(abs(a) - abs(b)) / max(abs(a), abs(b)) <= k * EPS


def lowest_count(m):
    t = int(m)
    return int(m + 0.5) if almost_equal(m, float(t)) else t + 1


def highest_count(m):
    f = math.floor(m)
    return f + 1 if almost_equal(m, float(f + 1)) else f


def text(seq):
    return "|".join(",".join(map(str, s)) for s in seq)


def one_item_smaller(seq):
    for si, s in enumerate(seq):
        for item in s:
            rest = tuple(x for x in s if x != item)
            yield seq[:si] + ((rest,) if rest else ()) + seq[si + 1:]


def main():
    counts = {}
    with open(os.path.join(DATA, "seqbase_sequence_counts.txt")) as f:
        for line in f:
            c, t = line.rstrip("\n").split("\t")
            if int(c) >= MIN_COUNT:
                counts[tuple(tuple(int(x) for x in s.split()) for s in t.split("|"))] = int(c)
    extended = set()
    for seq in counts:
        for smaller in one_item_smaller(seq):
            extended.add(smaller)
    grid = itertools.product([0.02, 0.05], [0.08, 1.0], [0.0, 0.3], [0.6, 1.0], [0.0, 0.5], [1.0], "ACSX", [0, 1])
    out = []
    for lows, highs, lowc, highc, lowk, highk, key, maximal in grid:
        lo, hi = lowest_count(lows * N), highest_count(highs * N)
        rules = []
        for seq, c in counts.items():
            if len(seq) < 2 or c < lo or c > hi or (maximal and seq in extended):
                continue
            ante, cons = seq[:-1], seq[-1:]
            if ante not in counts or cons not in counts:
                continue
            conf = c / counts[ante]
            cause = c / counts[cons]
            if not (lowc <= conf <= highc and lowk <= cause <= highk):
                continue
            rules.append((text(ante) + "=>" + text(cons), c / N, conf, cause))
        if key not in "ACS":
            rules = []
        index = {"A": 3, "C": 2, "S": 1}.get(key, 1)
        rules.sort(key=lambda r: (1.0 - r[index], r[0]))
        out.append("case %r %r %r %r %r %r %s %d" % (lows, highs, lowc, highc, lowk, highk, key, maximal))
        out.extend("rule %s %r %r %r" % r for r in rules[:40])
        out.append("total %d" % len(rules))
        out.append("end")
    with open(os.path.join(DATA, "seqbase_rules.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
