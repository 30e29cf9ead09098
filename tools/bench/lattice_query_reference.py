#!/usr/bin/python3
"""The reference of bench/lattice_score_bench: the same queries evaluated in Python.

items: the recommendations for every 3-item basket of Titanic's 10 items, over the item sets of
R's Titanic transactions counted 12 times or more (the lattice of
testdata/pmml/titanic_lattice.xml), by the brute force of tools/refgen/assoceval_lattice_queries.py.
futureItems with fromCurrent: the future items (at most 8) of the first 4 item sets of every
customer of testdata/sequences.csv with 4 sets or more, over the sequence lattice of
tools/refgen/seqbase_predictions.py (testdata/pmml/sequences_lattice.xml).
Prints "python items us per record: <x>" and "python future us per record: <x>" (the median of
three runs, each over the queries repeated in turn).

Debian's python3 only.
"""
import csv
import os
import sys
import time

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tools", "refgen"))
import assoceval_lattice_queries as q  # noqa: E402
import seqbase_predictions as sp  # noqa: E402

ITEM_RECORDS = 6000
FUTURE_RECORDS = 3000


def median_us(run, records):
    times = []
    for _ in range(3):
        start = time.perf_counter()
        run(records)
        times.append(time.perf_counter() - start)
    times.sort()
    return times[1] / records * 1e6


def main():
    with open(os.path.join(ROOT, "testdata", "titanic_transactions.csv")) as f:
        rows = list(csv.reader(f))[1:]
    q.load([[int(x) for x in row] for row in rows], 12)
    q.CHECK_TIES = False
    baskets = []
    for a in range(1, 11):
        for b in range(a + 1, 11):
            for c in range(b + 1, 11):
                baskets.append("%d,%d,%d" % (a, b, c))

    def items(records):
        for i in range(records):
            q.answer(q.options_of([("antIn", baskets[i % len(baskets)])]))

    counts = {(): 300}
    with open(os.path.join(ROOT, "rules", "seqbase", "tests", "data", "seqbase_sequence_counts.txt")) as f:
        for line in f:
            c, t = line.rstrip("\n").split("\t")
            if int(c) >= sp.MIN_COUNT:
                counts[tuple(tuple(int(x) for x in s.split()) for s in t.split("|"))] = int(c)
    lattice = sp.Lattice(counts)
    customers = {}
    with open(os.path.join(ROOT, "testdata", "sequences.csv")) as f:
        next(f)
        for line in f:
            c, t, x = map(int, line.split(","))
            customers.setdefault(c, {}).setdefault(t, []).append(x)
    prefixes = []
    for c in sorted(customers):
        sets = [tuple(sorted(customers[c][t])) for t in sorted(customers[c])]
        if len(sets) >= 4:
            prefixes.append(sets[:4])

    def future(records):
        for i in range(records):
            lattice.future(prefixes[i % len(prefixes)], False)

    print("python items us per record: %.4f" % median_us(items, ITEM_RECORDS))
    print("python future us per record: %.4f" % median_us(future, FUTURE_RECORDS))


if __name__ == "__main__":
    main()
