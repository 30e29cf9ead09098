"""scikit-learn's CategoricalNB.predict_proba time per row on binned iris, for nb_score_bench.

Run: /usr/bin/python3 tools/bench/nbeval_sklearn_reference.py <iris.csv> [rows]
Fits CategoricalNB(alpha = 0.5, class_prior = (n + 0.5) / sum(n + 0.5)) on the iris rows binned at
the cut points of tools/refgen/nbeval_sklearn.py (numpy.digitize(right = True)), then times
predict_proba on the bin codes of `rows` records (the iris rows in turn, 1,000,000 by default)
in one batch, and on single rows. Prints "batch us per row: <x>" and "single-row us per row: <x>"
(medians of three runs; the bin codes are computed before the timing).
"""
import sys
import time

import numpy as np
from sklearn.naive_bayes import CategoricalNB

CUTS = [[5.0, 5.8, 6.5], [2.8, 3.0, 3.3], [1.9, 4.2, 5.1], [0.6, 1.3, 1.8]]
ALPHA = 0.5


def main():
    path = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 1000000
    lines = [line.strip().split(",") for line in open(path)][1:]
    x = np.array([[float(v) for v in r[:4]] for r in lines])
    species = [r[4] for r in lines]
    classes = sorted(set(species), key=species.index)
    y = np.array([classes.index(s) for s in species])
    codes = np.column_stack([np.digitize(x[:, f], CUTS[f], right=True) for f in range(4)])
    n = np.bincount(y).astype(float)
    model = CategoricalNB(alpha=ALPHA, class_prior=(n + ALPHA) / (n + ALPHA).sum()).fit(codes, y)
    batch = np.resize(codes, (rows, 4))
    times = []
    for _ in range(3):
        start = time.perf_counter()
        model.predict_proba(batch)
        times.append(time.perf_counter() - start)
    print("batch us per row: %.4f" % (sorted(times)[1] / rows * 1e6))
    single = []
    for _ in range(3):
        start = time.perf_counter()
        for i in range(2000):
            model.predict_proba(codes[i % 150:i % 150 + 1])
        single.append(time.perf_counter() - start)
    print("single-row us per row: %.2f" % (sorted(single)[1] / 2000 * 1e6))


if __name__ == "__main__":
    main()
