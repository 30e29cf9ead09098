#!/usr/bin/python3
"""The reference of bench/assoc_count_bench: Python's collections.Counter over
itertools.combinations, counting every 1- to 3-item subset of the baskets. Argument: the baskets
file (doubles in the machine's byte order: for each basket its size, then its items ascending).
Prints "distinct sets: <n>", "subsets counted: <m>" and "counter seconds: <x>" (the median of
three runs).

Debian's python3 and python3-numpy.
"""
import collections
import itertools
import sys
import time

import numpy as np


def read_baskets(path):
    values = np.fromfile(path, dtype=np.float64).astype(np.int64).tolist()
    baskets = []
    at = 0
    while at < len(values):
        n = values[at]
        baskets.append(tuple(values[at + 1:at + 1 + n]))
        at += 1 + n
    return baskets


def count(baskets):
    counter = collections.Counter()
    for b in baskets:
        for k in (1, 2, 3):
            counter.update(itertools.combinations(b, k))
    return counter


def main():
    baskets = read_baskets(sys.argv[1])
    times = []
    counter = None
    for _ in range(3):
        start = time.perf_counter()
        counter = count(baskets)
        times.append(time.perf_counter() - start)
    print("distinct sets: %d" % len(counter))
    print("subsets counted: %d" % sum(counter.values()))
    print("counter seconds: %.6f" % sorted(times)[1])


if __name__ == "__main__":
    main()
