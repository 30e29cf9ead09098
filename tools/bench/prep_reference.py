#!/usr/bin/python3
"""The reference of bench/prep_bench: a pandas pipeline computing the statistics automatic data
preparation gathers, over the same rows. Arguments: the data file (doubles in the machine's byte
order, row by row: the continuous inputs, the categorical codes, the day count, the target code),
the number of continuous and of categorical inputs. Prints "pandas seconds: <x>" (reading the
file not included) and the peak memory.

Statistics: per continuous field count, mean, SD, skewness, median, minimum, maximum, value
counts, a 400-bin histogram with bin means, and the counts of eight bins around the mean (the
outlier bins); per categorical field value counts and mode; against the target per continuous
field the per-category count, mean and variance, per categorical field the cross table; the
pairwise correlations of the continuous fields. Debian's python3-pandas and python3-numpy.
"""
import resource
import sys
import time

import numpy as np
import pandas as pd


def main():
    cont, cats = int(sys.argv[2]), int(sys.argv[3])
    width = cont + cats + 2
    data = np.fromfile(sys.argv[1], dtype=np.float64).reshape(-1, width)
    names = ["x%d" % j for j in range(cont)] + ["c%d" % j for j in range(cats)] + ["d", "t"]
    df = pd.DataFrame(data, columns=names)
    for j in range(cats):
        df["c%d" % j] = df["c%d" % j].astype("int64")
    df["t"] = df["t"].astype("int64")
    start = time.perf_counter()
    xs = ["x%d" % j for j in range(cont)] + ["d"]
    moments = df[xs].agg(["count", "mean", "std", "skew", "median", "min", "max"])
    checksum = float(moments.values.sum())
    for x in xs:
        col = df[x]
        checksum += float(col.value_counts().iloc[0])
        lo, hi = col.min(), col.max()
        bins = np.minimum(((col - lo) / ((hi - lo) / 400.0)).astype("int64"), 399)
        hist = col.groupby(bins).agg(["count", "mean"])
        mean, sd = col.mean(), col.std()
        outlier = np.clip(np.floor((col - mean) / sd) + 4, 0, 7).astype("int64").value_counts()
        byTarget = col.groupby(df["t"]).agg(["count", "mean", "var"])
        checksum += float(hist.values.sum()) + float(outlier.sum()) + float(byTarget.values.sum())
    for j in range(cats):
        c = df["c%d" % j]
        counts = c.value_counts()
        table = pd.crosstab(c, df["t"])
        checksum += float(counts.index[0]) + float(table.values.sum())
    corr = df[xs].corr()
    checksum += float(corr.values.sum())
    seconds = time.perf_counter() - start
    print("checksum: %.6g" % checksum)
    print("pandas peak memory MB: %.1f" % (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0))
    print("pandas seconds: %.3f" % seconds)


if __name__ == "__main__":
    main()
