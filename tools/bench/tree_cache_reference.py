#!/usr/bin/python3
"""The reference of bench/tree_cache_bench: the work of the tree data cache done with numpy.

Reads the generated records (the first argument: rows of 1 + p doubles, the class target then
p continuous predictors, native byte order; p is the second argument). For each predictor, a
stable argsort of its values and the gather of id, target and value into a sorted view (what
the cache's load and sort make); then the split of every sorted view by predictor 0 <= its
median and the merge of the two halves as a stable argsort of their concatenation. Prints
"load and sort seconds: <x>" and "merge seconds: <y>", each the median of three runs.

Debian's python3 and python3-numpy.
"""
import sys
import time

import numpy as np


def sorted_views(data, p):
    n = data.shape[0]
    ids = np.arange(n, dtype=np.float64)
    target = data[:, 0]
    views = []
    for j in range(p):
        values = data[:, 1 + j]
        order = np.argsort(values, kind="stable")
        views.append(np.column_stack((ids[order], target[order], values[order])))
    return views


def split_and_merge(views, data):
    p0 = data[:, 1]
    median = np.partition(p0, p0.shape[0] // 2)[p0.shape[0] // 2]
    left = p0 <= median
    merged = []
    for view in views:
        goes_left = left[view[:, 0].astype(np.int64)]
        halves = np.concatenate((view[goes_left], view[~goes_left]))
        order = np.argsort(halves[:, 2], kind="stable")
        merged.append(halves[order])
    return merged


def median_of(f, runs=3):
    times = []
    result = None
    for _ in range(runs):
        start = time.perf_counter()
        result = f()
        times.append(time.perf_counter() - start)
    return sorted(times)[len(times) // 2], result


def main():
    path, p = sys.argv[1], int(sys.argv[2])
    data = np.fromfile(path, dtype=np.float64).reshape(-1, 1 + p)
    sort_time, views = median_of(lambda: sorted_views(data, p))
    merge_time, _ = median_of(lambda: split_and_merge(views, data))
    print("load and sort seconds: %.6f" % sort_time)
    print("merge seconds: %.6f" % merge_time)


if __name__ == "__main__":
    main()
