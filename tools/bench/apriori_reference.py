#!/usr/bin/python3
"""The reference of bench/apriori_bench: level-wise Apriori in numpy. Candidates of k + 1 items
are joined from frequent k-sets sharing their first k - 1 items, pruned when a k-subset is not
frequent, and counted by ANDing the boolean item columns of the transactions. Arguments: the
transactions file (doubles in the machine's byte order: for each transaction its size, then its
items ascending), the number of items, then the supports. Per support prints
"frequent sets at <s>: <n>" and "apriori seconds at <s>: <x>" (the median of three runs).

Debian's python3 and python3-numpy.
"""
import math
import sys
import time

import numpy as np


def read_columns(path, items):
    values = np.fromfile(path, dtype=np.float64).astype(np.int64)
    rows = []
    at = 0
    while at < len(values):
        n = values[at]
        rows.append(values[at + 1:at + 1 + n])
        at += 1 + n
    columns = np.zeros((items + 1, len(rows)), dtype=bool)
    for t, r in enumerate(rows):
        columns[r, t] = True
    return columns, len(rows)


def threshold(x):
    # The tolerant ceiling of the builders: a whole number within 100 units of the last place.
    r = math.trunc(x + 0.5)
    if r != 0 and abs(x - r) / max(abs(x), abs(r)) <= 100 * 2.220446049250313e-16:
        return r
    return math.trunc(x) + 1


def apriori(columns, n, support):
    need = threshold(n * support)
    counts = columns.sum(axis=1)
    level = {(i,): columns[i] for i in range(1, columns.shape[0]) if counts[i] >= need}
    total = len(level)
    k = 1
    # k + 1 items need k + 1 frequent subsets of k items.
    while len(level) > k:
        keys = sorted(level)
        frequent = set(keys)
        nxt = {}
        for a in range(len(keys)):
            for b in range(a + 1, len(keys)):
                if keys[a][:-1] != keys[b][:-1]:
                    break
                cand = keys[a] + (keys[b][-1],)
                if any(cand[:j] + cand[j + 1:] not in frequent for j in range(len(cand) - 2)):
                    continue
                col = level[keys[a]] & columns[cand[-1]]
                if col.sum() >= need:
                    nxt[cand] = col
        level = nxt
        total += len(level)
        k += 1
    return total


def main():
    columns, n = read_columns(sys.argv[1], int(sys.argv[2]))
    for s in sys.argv[3:]:
        support = float(s)
        times = []
        found = 0
        for _ in range(3):
            start = time.perf_counter()
            found = apriori(columns, n, support)
            times.append(time.perf_counter() - start)
        print("frequent sets at %s: %d" % (s, found))
        print("apriori seconds at %s: %.6f" % (s, sorted(times)[1]))


if __name__ == "__main__":
    main()
