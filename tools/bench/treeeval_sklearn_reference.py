#!/usr/bin/python3
"""The reference of bench/tree_score_bench: scikit-learn 1.2's DecisionTreeClassifier
(random_state=0) fitted on the iris file given as the argument, then predict_proba called once
per row (one row at a time, as a record-by-record scorer is called) for 20,000 rows, the 150
rows in turn. Prints "predict_proba us per row: <x>" (the median of three runs).

With --forest after the file (bench/forest_score_bench): RandomForestClassifier(n_estimators=100,
random_state=0) instead, the forest of testdata/pmml/forest_iris_sklearn.xml, for 1,000 rows.

Debian's python3 and python3-sklearn; the file is read with the csv module.
"""
import csv
import sys
import time

import numpy as np
from sklearn.ensemble import RandomForestClassifier
from sklearn.tree import DecisionTreeClassifier

ROWS = 20000
FOREST_ROWS = 1000


def main():
    with open(sys.argv[1], newline="") as f:
        rows = list(csv.reader(f))[1:]
    x = np.array([[float(v) for v in row[:4]] for row in rows])
    y = np.array([row[4] for row in rows])
    forest = "--forest" in sys.argv[2:]
    if forest:
        model = RandomForestClassifier(n_estimators=100, random_state=0).fit(x, y)
    else:
        model = DecisionTreeClassifier(random_state=0).fit(x, y)
    count = FOREST_ROWS if forest else ROWS
    singles = [x[i:i + 1] for i in range(len(x))]
    times = []
    for _ in range(3):
        start = time.perf_counter()
        for i in range(count):
            model.predict_proba(singles[i % len(singles)])
        times.append(time.perf_counter() - start)
    times.sort()
    print("predict_proba us per row: %.3f" % (times[1] / count * 1e6))


if __name__ == "__main__":
    main()
