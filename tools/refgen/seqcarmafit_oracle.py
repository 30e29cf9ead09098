#!/usr/bin/python3
"""Frequent sequences and sequence rules of the generated customers under time constraints, by
brute force, for the sequence CARMA builder's tests and the sequence rules demo.

Reads testdata/sequences.csv (customer,time,item; written by seqbase_customers.py). A customer
holds a sequence <S1 ... Sk> under the constraints when it has sets C_i1, ..., C_ik at times
t1 < ... < tk with each Sj a subset of C_ij, every t(j) - t(j-1) at least the minimum gap and
at most the maximum gap, and tk - t1 at most the maximum window. Each sequence of up to 4 items
is counted once per customer holding it.

Writes rules/seqcarmafit/tests/data/seqcarmafit_oracle.txt:
  case <name> <minGap> <maxGap> <maxWindow> <support> <N>
  seq <count> <sets>                      every sequence counted at least ceil(support N) times
  grid <lowestSupport> <lowestConfidence> <number of rules>
  rule <antecedent>=><consequent> <support> <confidence> <cause>
  end
Sets are joined by "|", items (ascending) by blanks. A rule comes from a frequent sequence of two
or more sets whose count is at least the whole count of lowestSupport N (100 units of 2^-52
tolerated): all its sets but the last => the last set, with support count/N, confidence
count/count(antecedent) and cause count/count(consequent), kept when its confidence is at least
lowestConfidence; listed by confidence, largest first, then by text.

Writes examples/rules_demo_sequences_expected.txt: what `rules_demo --sequences` prints for
support 0.05 (no constraints, sequences of up to 4 items): the frequent sequences of each size
(by count, largest first, then text) and the rules with confidence at least 0.5, one regular
expression a line (the characters special to CMake's regular expressions escaped).
"""
import csv
import itertools
import os
import re

# The whole-count bound of the sequence core, tolerant of rounding noise.
from seqbase_rules import lowest_count

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
MAX_ITEMS = 4
NO_GAP = 1.0e9
NO_WINDOW = 1.0e6

# name, minimum gap, maximum gap, maximum window, support
CASES = [
    ("none", 0.0, NO_GAP, NO_WINDOW, 0.02),
    ("mingap", 3.0, NO_GAP, NO_WINDOW, 0.02),
    ("maxgap", 0.0, 3.0, NO_WINDOW, 0.02),
    ("window", 0.0, NO_GAP, 6.0, 0.02),
]
GRID = list(itertools.product([0.03, 0.05], [0.2, 0.5]))


def read_customers():
    by_customer = {}
    with open(os.path.join(ROOT, "testdata", "sequences.csv")) as f:
        for row in csv.DictReader(f):
            sets = by_customer.setdefault(int(row["customer"]), {})
            sets.setdefault(float(row["time"]), []).append(int(row["item"]))
    return [[(t, tuple(sorted(items))) for t, items in sorted(sets.items())] for _, sets in sorted(by_customer.items())]


def held(sets, min_gap, max_gap, window):
    """Every sequence of at most MAX_ITEMS items the customer holds under the constraints."""
    found = set()

    def extend(prefix, size, first_time, last_time, start):
        if prefix:
            found.add(tuple(prefix))
        for i in range(start, len(sets)):
            t, items = sets[i]
            if prefix and (t - last_time < min_gap or t - last_time > max_gap or t - first_time > window):
                continue
            for m in range(1, min(len(items), MAX_ITEMS - size) + 1):
                for subset in itertools.combinations(items, m):
                    extend(prefix + [subset], size + m, first_time if prefix else t, t, i + 1)

    extend([], 0, 0.0, 0.0, 0)
    return found


def text(seq):
    return "|".join(" ".join(map(str, s)) for s in seq)


def counts_of(customers, min_gap, max_gap, window):
    counts = {}
    for sets in customers:
        for seq in held(sets, min_gap, max_gap, window):
            counts[seq] = counts.get(seq, 0) + 1
    return counts


def rules_of(frequent, n, low_support, low_confidence):
    lo = lowest_count(low_support * n)
    rules = []
    for seq, c in frequent.items():
        if len(seq) < 2 or c < lo:
            continue
        ante, cons = seq[:-1], seq[-1:]
        if ante not in frequent or cons not in frequent:
            continue
        conf = c / frequent[ante]
        if conf < low_confidence:
            continue
        rules.append((text(ante), text(cons), c / n, conf, c / frequent[cons]))
    rules.sort(key=lambda r: (-r[3], r[0] + "=>" + r[1]))
    return rules


def main():
    customers = read_customers()
    n = len(customers)
    out = []
    for name, min_gap, max_gap, window, support in CASES:
        counts = counts_of(customers, min_gap, max_gap, window)
        lo = lowest_count(support * n)
        frequent = {s: c for s, c in counts.items() if c >= lo}
        out.append("case %s %r %r %r %r %d" % (name, min_gap, max_gap, window, support, n))
        for seq in sorted(frequent):
            out.append("seq %d %s" % (frequent[seq], text(seq)))
        for low_support, low_confidence in GRID:
            rules = rules_of(frequent, n, low_support, low_confidence)
            out.append("grid %r %r %d" % (low_support, low_confidence, len(rules)))
            out.extend("rule %s=>%s %r %r %r" % r for r in rules)
        out.append("end")
    with open(os.path.join(ROOT, "rules", "seqcarmafit", "tests", "data", "seqcarmafit_oracle.txt"), "w") as f:
        f.write("\n".join(out) + "\n")

    # The demo: support 0.05, rules with confidence at least 0.5.
    support, confidence = 0.05, 0.5
    counts = counts_of(customers, 0.0, NO_GAP, NO_WINDOW)
    frequent = {s: c for s, c in counts.items() if c >= lowest_count(support * n)}
    lines = ["sequences of %d customers, support %s" % (n, "0.05")]
    for size in range(1, MAX_ITEMS + 1):
        of_size = [(c, s) for s, c in frequent.items() if sum(len(x) for x in s) == size]
        if not of_size:
            continue
        lines.append("sequences of size %d: %d" % (size, len(of_size)))
        for c, s in sorted(of_size, key=lambda p: (-p[0], text(p[1]))):
            lines.append("  %s count %d support %.6f" % (text(s), c, c / n))
    rules = rules_of(frequent, n, support, confidence)
    lines.append("rules: %d" % len(rules))
    for ante, cons, sup, conf, cause in rules:
        lines.append("%s => %s support %.6f confidence %.6f cause %.6f" % (ante, cons, sup, conf, cause))
    with open(os.path.join(ROOT, "examples", "rules_demo_sequences_expected.txt"), "w") as f:
        f.write("\n".join(re.sub(r"([][.|()*+?^$\\])", r"\\\1", line) for line in lines) + "\n")


if __name__ == "__main__":
    main()
